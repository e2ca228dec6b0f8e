#!/usr/bin/env bash
# The accuracy report of a long recording: wall time, peak memory (maximum resident set size
# from /usr/bin/time -v) and the size of the page, for a BINR2 recording of the simulator at
# 20 Hz. The figures use every solution, so memory grows with the count; the page must not.
# Usage: bench/report.sh [MB of recording] [runs]   (default 300 MB, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-300}"
runs="${2:-3}"
cmake --preset release >/dev/null && cmake --build --preset release \
    --target veltrano-cli veltrano-sim >/dev/null

out="$(mktemp -d /tmp/veltrano-report.XXXXXX)"
trap 'rm -rf "$out"' EXIT
build/release/tools/sim/veltrano-sim --out "$out/long.b2" --protocol binr2 --rate 20 \
    --size "$size" 2>&1 | sed 's/^veltrano-sim: //'
for _ in $(seq "$runs"); do
    /usr/bin/time -v build/release/tools/cli/veltrano-cli report --force "$out/long.b2" \
        -o "$out/report.html" >/dev/null 2>"$out/time.txt"
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time.txt")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/time.txt")
    printf 'report: %s wall, peak %d MB, page %d bytes\n' "$wall" $((peak / 1024)) \
        "$(stat -c %s "$out/report.html")"
done
