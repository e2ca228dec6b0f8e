#!/usr/bin/env python3
"""The field station's Prometheus files: the README shows them exactly as docs/station holds
them, the alerts use metric names the station really exports, promtool accepts the scrape
configuration and the rules, and the rules fire when, and only when, station_rules_test.yml says.

Usage: check_station_docs.py SOURCE_DIR [PROMTOOL]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

source = sys.argv[1]
promtool = sys.argv[2] if len(sys.argv) > 2 else "promtool"
here = os.path.dirname(os.path.abspath(__file__))
docs = os.path.join(source, "docs", "station")
files = ["prometheus.yml", "veltrano-rules.yml"]
failures = []


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


# The README's YAML blocks, each as its file would hold it (the fences' indent removed).
readme = read(os.path.join(source, "README.md"))
blocks = []
for match in re.finditer(r"^( *)```yaml\n(.*?)^\1```$", readme, re.M | re.S):
    indent = len(match.group(1))
    blocks.append("".join(line[indent:] for line in match.group(2).splitlines(True)))
for name in files:
    if read(os.path.join(docs, name)) not in blocks:
        failures.append(f"README.md has no yaml block equal to docs/station/{name}")

# Every metric the rules read is one the station writes.
metrics_source = read(os.path.join(source, "src", "core", "station", "station_metrics.cpp"))
exported = set(re.findall(r'"(veltrano_[a-z0-9_]+)"', metrics_source))
used = set(re.findall(r"\bveltrano_[a-z0-9_]+", read(os.path.join(docs, "veltrano-rules.yml"))))
if not used:
    failures.append("the rules read no veltrano_ metric")
for name in sorted(used - exported):
    failures.append(f"the rules read {name}, which the station does not export")

# promtool checks that the token file the scrape configuration names exists; it is given
# relative to the configuration's folder, so a scratch folder with a made-up token will do.
with tempfile.TemporaryDirectory() as work:
    for name in files:
        shutil.copy(os.path.join(docs, name), work)
    shutil.copy(os.path.join(here, "station_rules_test.yml"), work)
    os.mkdir(os.path.join(work, "veltrano"))
    token = os.path.join(work, "veltrano", "station.token")
    with open(os.open(token, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        f.write("0123456789abcdef\n")
    for command in (["check", "config", "prometheus.yml"], ["check", "rules", "veltrano-rules.yml"],
                    ["test", "rules", "station_rules_test.yml"]):
        try:
            run = subprocess.run([promtool] + command, cwd=work, capture_output=True, text=True)
        except FileNotFoundError:
            sys.exit(f"FAIL: {promtool} not found; scripts/setup installs it (package prometheus)")
        if run.returncode != 0:
            failures.append(f"promtool {' '.join(command)}:\n{run.stdout}{run.stderr}")

for failure in failures:
    print(f"FAIL: {failure}", file=sys.stderr)
if failures:
    sys.exit(1)
print(f"{', '.join(files)}: in the README, {len(used)} metrics exported, promtool satisfied")
