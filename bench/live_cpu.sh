#!/usr/bin/env bash
# Measures the CPU time of veltrano's main thread while it records a live 20 Hz NMEA stream with
# every sentence the simulator knows, from veltrano-sim over TCP, with all six panels open
# (the web map, CONTROL and the attitude window stay closed), under Xvfb. The run is started as
# a user would: the port list is opened, its TCP entry chosen and Record pressed (xdotool).
# Usage: bench/live_cpu.sh [seconds per run] [runs]   (default 60 s, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
runs="${2:-3}"
root="$PWD"
scripts/setup xdotool
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null

out="$(mktemp -d /tmp/veltrano-live.XXXXXX)"
sim_pid=""
cleanup() {
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT
sim="$root/build/release/tools/sim/veltrano-sim"
gui="$root/build/release/src/gui/veltrano"

"$sim" --tcp 0 --protocol nmea --rate 20 --gns --sentences all >"$out/sim.out" 2>"$out/sim.log" &
sim_pid=$!
while [ ! -s "$out/sim.out" ]; do sleep 0.05; done
port="$(sed -n '1s/.*://p' "$out/sim.out")"

# The main window at the screen's corner, so the script knows where its controls are; NMEA,
# the TCP entry pointing at the simulator, every panel ticked.
printf '%s\r\n' '[Position]' Left=0 Top=0 '[Port]' BaudComboBox=5 ProtComboBox=0 \
    tcp_host=127.0.0.1 "tcp_port=$port" '[Checked]' PositionCheckBox=1 StatisticCheckBox=1 \
    SatellitesCheckBox=1 VisualCheckBox=1 ProfileCheckBox=1 SNRCheckBox=1 > "$out/settings.ini"

cat > "$out/run.sh" <<'RUN'
set -euo pipefail
gui="$1"; seconds="$2"; cd "$3"
cp settings.ini veltrano.ini
"$gui" >gui.log 2>&1 &
pid=$!
ticks=$(getconf CLK_TCK)
# utime + stime of the main thread (its id is the process id), in clock ticks.
main_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/task/$pid/stat"; }
sleep 3
# Port list (its drop-down fills it), its last entry (TCP), then Record.
xdotool mousemove 39 43 click 1
sleep 1
xdotool key End Return
sleep 0.5
xdotool mousemove 249 117 click 1
sleep 5 # the decoders settle and every panel has data
recorded() { cat ./*.nme 2>/dev/null | wc -c; }
before=$(main_ticks); bytes0=$(recorded); t0=$EPOCHREALTIME
sleep "$seconds"
after=$(main_ticks); bytes1=$(recorded); t1=$EPOCHREALTIME
kill "$pid"; wait "$pid" || true
[ "$bytes1" -gt "$bytes0" ] || { echo "nothing was recorded" >&2; cat gui.log >&2; exit 1; }
echo "$after $before $ticks $t1 $t0 $bytes1 $bytes0" |
    awk '{ printf "%.2f %.0f\n", 100 * ($1 - $2) / $3 / ($4 - $5), ($6 - $7) / ($4 - $5) }'
RUN
for _ in $(seq "$runs"); do
    rm -f "$out"/*.nme
    LC_ALL=C xvfb-run -a -s "-screen 0 1920x1200x24" bash "$out/run.sh" "$gui" "$seconds" "$out" \
        >> "$out/cpu"
done
sort -g "$out/cpu" | awk -v s="$seconds" '{ c[NR] = $1; b += $2 }
    END { printf "main thread CPU, 20 Hz NMEA live, every panel open (%d runs of %d s, %.0f bytes/s recorded, Xvfb): min %.1f %%, median %.1f %%, max %.1f %% of one core\n",
          NR, s, b / NR, c[1], (NR % 2 ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2), c[NR] }'
