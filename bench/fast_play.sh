#!/usr/bin/env bash
# Times fast play of a BINR2 recording in veltrano under Xvfb beside veltrano-cli convert of
# the same file, side by side, and checks that both NMEA files match.
# Usage: bench/fast_play.sh [--all] [--runs N] [FILE.b2]
#   --all    every panel open (POSITION, STATISTIC, SATELLITES, VISUAL, HEIGHT, S/N RATIO) and
#            the plot holding up to 999,999 points; else POSITION only
#   FILE.b2  the recording; by default ~100 MB made by the simulator
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
runs=3
file=""
while [ $# -gt 0 ]; do
    case "$1" in
        --all) all=1 ;;
        --runs) runs="$2"; shift ;;
        *) file="$1" ;;
    esac
    shift
done
root="$PWD"
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null

out="$(mktemp -d /tmp/veltrano-fast-play.XXXXXX)"
trap 'rm -rf "$out"' EXIT
if [ -z "$file" ]; then
    build/release/tools/sim/veltrano-sim --protocol binr2 --out "$out/big.b2" --size 100 >/dev/null
else
    ln -s "$(realpath "$file")" "$out/big.b2"
fi
# The program reopens the panels ticked in the settings file of its current folder.
if [ "$all" = 1 ]; then
    printf '[Checked]\r\nPositionCheckBox=1\r\nStatisticCheckBox=1\r\nSatellitesCheckBox=1\r\nVisualCheckBox=1\r\nProfileCheckBox=1\r\nSNRCheckBox=1\r\n[Misc]\r\nmax_points=999999\r\n' > "$out/veltrano.ini"
else
    printf '[Checked]\r\nPositionCheckBox=1\r\n' > "$out/veltrano.ini"
fi
echo "file: $(stat -L -c %s "$out/big.b2") bytes; panels: $([ "$all" = 1 ] && echo all || echo POSITION)"

cli="$root/build/release/tools/cli/veltrano-cli"
gui="$root/build/release/src/gui/veltrano"

now() { date +%s.%N; }
stats() { sort -g | awk '{v[NR]=$1} END {printf "min %.2f  median %.2f  max %.2f", v[1], v[int((NR+1)/2)], v[NR]}'; }

: > "$out/cli.times"
: > "$out/gui.times"
: > "$out/gui.rss"
for run in $(seq "$runs"); do
    rm -f "$out/cli.nme"
    start=$(now)
    "$cli" convert "$out/big.b2" -o "$out/cli.nme" >/dev/null
    echo "$(now) - $start" | bc -l >> "$out/cli.times"
    size=$(stat -c %s "$out/cli.nme")

    # The program stays open after playing; the run ends when its NMEA file (big.nme, written
    # beside the recording) has reached the size of the converted one. Start-up is included.
    rm -f "$out/big.nme" "$out/gui.pid"
    start=$(now)
    (cd "$out" && exec xvfb-run -a sh -c 'echo $$ > gui.pid; exec /usr/bin/time -f "%M" -o gui.mem "$0" big.b2' "$gui") \
        >"$out/gui.log" 2>&1 &
    runner=$!
    while [ "$(stat -c %s "$out/big.nme" 2>/dev/null || echo 0)" -lt "$size" ]; do
        if ! kill -0 "$runner" 2>/dev/null; then
            echo "veltrano ended early:" >&2
            cat "$out/gui.log" >&2
            exit 1
        fi
        sleep 0.02
    done
    echo "$(now) - $start" | bc -l >> "$out/gui.times"
    # The file is closed by the final Stop, 200 ms after the last piece.
    sleep 0.5
    pkill -TERM -P "$(cat "$out/gui.pid")" 2>/dev/null || true
    kill "$(cat "$out/gui.pid")" 2>/dev/null || true
    wait "$runner" || true
    [ -s "$out/gui.mem" ] && awk '{print $1 / 1024}' "$out/gui.mem" >> "$out/gui.rss"
    if ! cmp -s "$out/cli.nme" "$out/big.nme"; then
        echo "run $run: NMEA files differ" >&2
        exit 1
    fi
done
echo "veltrano-cli convert:  $(stats < "$out/cli.times") s"
echo "veltrano fast play:    $(stats < "$out/gui.times") s"
paste "$out/gui.times" "$out/cli.times" | awk '{print $1 / $2}' | { printf 'ratio play / convert: '; stats; echo; }
[ -s "$out/gui.rss" ] && echo "veltrano peak RSS:     $(stats < "$out/gui.rss") MB"
echo "NMEA files identical in every run"
