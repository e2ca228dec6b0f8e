#!/usr/bin/env bash
# Peak memory of veltrano fast-playing a long BINR2 recording (20 Hz, enough epochs to fill a
# scatter plot of 999,999 points) with every panel open (the web map, CONTROL and the attitude
# window stay closed), under Xvfb: the maximum resident set size from /usr/bin/time -v, and
# with --heaptrack one more run under heaptrack, whose peak and largest holders are printed.
# Usage: bench/memory.sh [--heaptrack] [hours of receiver time] [runs]   (default 14 h, 3 runs;
#        0 runs with --heaptrack gives the heaptrack run alone)
set -euo pipefail
cd "$(dirname "$0")/.."
heaptrack=0
if [ "${1:-}" = "--heaptrack" ]; then heaptrack=1; shift; fi
hours="${1:-14}"
runs="${2:-3}"
root="$PWD"
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null

out="$(mktemp -d /tmp/veltrano-memory.XXXXXX)"
trap 'rm -rf "$out"' EXIT
sim="$root/build/release/tools/sim/veltrano-sim"
cli="$root/build/release/tools/cli/veltrano-cli"
gui="$root/build/release/src/gui/veltrano"

"$sim" --out "$out/long.b2" --protocol binr2 --rate 20 --duration $((hours * 3600)) 2>&1 |
    sed 's/^veltrano-sim: //'
"$cli" convert "$out/long.b2" -o "$out/cli.nme" >/dev/null
size=$(stat -c %s "$out/cli.nme")
printf '%s\r\n' '[Misc]' max_points=999999 '[Checked]' PositionCheckBox=1 StatisticCheckBox=1 \
    SatellitesCheckBox=1 VisualCheckBox=1 ProfileCheckBox=1 SNRCheckBox=1 > "$out/settings.ini"

# One fast play under `wrapper` (a command line run before the program); the program stays open
# after playing, so it is closed (SIGTERM, as a logout would) once its NMEA file is complete.
play() {
    rm -f "$out/long.nme" "$out/gui.pid"
    cp "$out/settings.ini" "$out/veltrano.ini"
    local start end
    start=$EPOCHREALTIME
    (cd "$out" && exec xvfb-run -a -s "-screen 0 1920x1200x24" \
        sh -c 'echo $$ > gui.pid; exec "$@"' sh "$@" "$gui" long.b2) >"$out/gui.log" 2>&1 &
    local runner=$!
    while [ "$(stat -c %s "$out/long.nme" 2>/dev/null || echo 0)" -lt "$size" ]; do
        if ! kill -0 "$runner" 2>/dev/null; then
            echo "veltrano ended early:" >&2
            cat "$out/gui.log" >&2
            exit 1
        fi
        sleep 0.2
    done
    end=$EPOCHREALTIME
    sleep 1 # the repaints after the last piece
    # The program runs under its wrapper (beside heaptrack's own helper); the signal goes to
    # the program itself.
    kill "$(pgrep -P "$(cat "$out/gui.pid")" -x veltrano)"
    wait "$runner" || true
    echo "$end - $start" | LC_ALL=C bc -l > "$out/play_s"
}

stats() { # label unit: min/median/max of the numbers in standard input
    sort -g | awk -v label="$1" -v unit="$2" '{ v[NR] = $1 }
        END { printf "%s (%d runs): min %.1f %s, median %.1f %s, max %.1f %s\n", label, NR,
              v[1], unit, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), unit,
              v[NR], unit }'
}

echo "recording: $(stat -c %s "$out/long.b2") bytes, NMEA file $size bytes"
if [ "$runs" -gt 0 ]; then
    for _ in $(seq "$runs"); do
        play /usr/bin/time -v -o "$out/time.txt"
        awk '/Maximum resident set size/ { printf "%.1f\n", $NF / 1024 }' "$out/time.txt" >> "$out/rss"
        cat "$out/play_s" >> "$out/seconds"
    done
    stats "peak resident set size" MB < "$out/rss"
    stats "fast play to the last NMEA line" s < "$out/seconds"
fi

if [ "$heaptrack" -eq 1 ]; then
    play heaptrack -o "$out/heap"
    # Kept for heaptrack_gui; the summary below is its peak and largest holders at the peak.
    mkdir -p build/bench
    for report in "$out"/heap*; do cp "$report" build/bench/memory.heaptrack."${report##*.}"; done
    echo "heaptrack data: build/bench/memory.heaptrack.${report##*.}"
    heaptrack_print -f "$report" --print-peaks 1 --print-allocators 0 --print-temporary 0 \
        --print-leaks 0 --peak-limit 12 --merge-backtraces 1 2>/dev/null |
        sed -n '/PEAK MEMORY/,$p' | head -150
fi
