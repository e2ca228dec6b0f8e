#!/usr/bin/env bash
# Times veltrano's start-up under Xvfb: from launch to the first paint of the main window and of
# the six panels ticked in its settings (POSITION, STATISTIC, PVT STATUS & USED SATELLITES,
# VISUAL, HEIGHT, SIGNAL-NOISE RATIO; the web map, CONTROL and the attitude window stay closed).
# The program reports that paint when VELTRANO_STARTUP_PROBE is set, and quits.
# Usage: bench/startup.sh [runs] [program]   (default 10 runs, after one that warms the file
#        cache, of build/release/src/gui/veltrano; another program, e.g. an older build, compares)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
root="$PWD"
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null

out="$(mktemp -d /tmp/veltrano-startup.XXXXXX)"
trap 'rm -rf "$out"' EXIT
gui="$(realpath "${2:-$root/build/release/src/gui/veltrano}")"
# The panels reopen from the settings file of the current folder; the program rewrites it at
# exit, so every run starts from this copy.
printf '%s\r\n' '[Checked]' PositionCheckBox=1 StatisticCheckBox=1 SatellitesCheckBox=1 \
    VisualCheckBox=1 ProfileCheckBox=1 SNRCheckBox=1 > "$out/settings.ini"

# One Xvfb for all runs, so that its own start is not counted; the screen holds every panel
# (a window wholly off screen would never be painted).
cat > "$out/runs.sh" <<'RUNS'
set -euo pipefail
export LC_ALL=C VELTRANO_STARTUP_PROBE=1
gui="$1"; runs="$2"; cd "$3"
for i in $(seq 0 "$runs"); do
    cp settings.ini veltrano.ini
    start=$EPOCHREALTIME
    if ! timeout 30 "$gui" 2>run.log; then
        echo "veltrano failed:" >&2; cat run.log >&2; exit 1
    fi
    painted=$(sed -n 's/^startup painted at //p' run.log)
    [ -n "$painted" ] || { echo "no paint reported:" >&2; cat run.log >&2; exit 1; }
    [ "$i" -eq 0 ] || echo "$painted - $start" | bc -l
done
RUNS
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$out/runs.sh" "$gui" "$runs" "$out" > "$out/times"
sort -g "$out/times" | awk '{ t[NR] = $1 }
    END { printf "start-up to every ticked window painted (%d runs, Xvfb): min %.3f s, median %.3f s, max %.3f s\n",
          NR, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR] }'
