#!/usr/bin/env bash
# The field station under load: `veltrano-cli station --rotate hour --web` recording a 20 Hz
# receiver while 10 WebSocket clients hold its live page open and /metrics is scraped every
# second. Measures the station process (all its threads): CPU time from /proc/PID/stat over the
# run, as % of one core, and its resident set size every second (first, last and max: it should
# stay flat). The samples stay in build/bench/station-MODE.tsv (seconds, CPU ticks, RSS KiB).
#
#   live [SECONDS]        veltrano-sim on a pseudo-terminal, BINR2 at 20 Hz with its debug
#                         messages, starting 30 s of receiver time before a full hour, so that
#                         one rotation falls in the run (default 300 s).
#   day [SPEED [HOURS]]   a fast-forwarded day: veltrano-sim sends live at real time only, so
#                         its recording of HOURS (default 24) of 20 Hz BINR2 from 23:00 UTC is
#                         served over TCP at SPEED times real time (default 60: a day in 24
#                         minutes), and a rotation comes every hour of receiver time.
#
# Usage: bench/station.sh [live [SECONDS] | day [SPEED [HOURS]]]
# It builds nothing: first `cmake --build build/release --target veltrano-cli veltrano-sim`.
# Environment: VELTRANO_BUILD (default build/release), CLIENTS (10), STATION_WS_PATH (the live
# page's WebSocket path, default /ws), PROTOCOL (binr2, or nmea for every NMEA sentence).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
mode="${1:-live}"
rate=()
build="${VELTRANO_BUILD:-build/release}"
clients="${CLIENTS:-10}"
ws_path="${STATION_WS_PATH:-/ws}"
protocol="${PROTOCOL:-binr2}"
[[ "$build" = /* ]] || build="$root/$build"
sim="$build/tools/sim/veltrano-sim"
cli="$build/tools/cli/veltrano-cli"
# Debian's python, where python3-websockets is (a python3 earlier on PATH may lack it).
python=/usr/bin/python3
for program in "$sim" "$cli"; do
    [ -x "$program" ] || { echo "no $program: build it first (see bench/station.sh)" >&2; exit 1; }
done
"$python" -c 'import websockets' 2>/dev/null ||
    { echo "python3-websockets is missing: run scripts/setup" >&2; exit 1; }
case "$mode" in
live)
    seconds="${2:-300}"
    ;;
day)
    speed="${2:-60}"
    hours="${3:-24}"
    seconds=$(awk -v h="$hours" -v s="$speed" 'BEGIN { printf "%d", h * 3600 / s + 0.999 }')
    ;;
*)
    echo "usage: bench/station.sh [live [SECONDS] | day [SPEED [HOURS]]]" >&2
    exit 2
    ;;
esac
case "$protocol" in
binr2) sim_protocol=(--protocol binr2 --debug) ;;
nmea) sim_protocol=(--protocol nmea --gns --sentences all) ;;
*) echo "PROTOCOL is binr2 or nmea" >&2; exit 2 ;;
esac

out="$(mktemp -d /tmp/veltrano-station.XXXXXX)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

# The receiver: a device path (live) or tcp://127.0.0.1:PORT (day).
if [ "$mode" = live ]; then
    # Today's date, 30 s before the next full hour of the computer's clock.
    start_time=$(date -u -d "$(date -u +%Y-%m-%dT%H:00:00Z) + 1 hour - 30 seconds" +%Y-%m-%dT%H:%M:%SZ)
    "$sim" --pty "${sim_protocol[@]}" --rate 20 --start-time "$start_time" \
        >"$out/sim.out" 2>"$out/sim.log" &
    pids+=($!)
    while [ ! -s "$out/sim.out" ]; do sleep 0.05; done
    device="$(head -1 "$out/sim.out")"
else
    start_time="$(date -u +%Y-%m-%d)T23:00:00Z"
    echo "recording $hours h of 20 Hz $protocol from $start_time with veltrano-sim"
    "$sim" --out "$out/day.rec" "${sim_protocol[@]}" --rate 20 --start-time "$start_time" \
        --duration $((hours * 3600)) 2>&1 | sed 's/^veltrano-sim: /  /'
    "$python" "$root/bench/station_feed.py" "$out/day.rec" $((hours * 3600)) "$speed" \
        >"$out/feed.out" 2>"$out/feed.log" &
    pids+=($!)
    while [ ! -s "$out/feed.out" ]; do sleep 0.05; done
    device="tcp://127.0.0.1:$(head -1 "$out/feed.out")"
    # The feed serves one connection: recorded at once, without the search's own connection.
    rate=(--baud 115200)
fi

port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$out/data"
"$cli" station --protocol "$protocol" "${rate[@]}" --rotate hour --web "127.0.0.1:$port" --dir "$out/data" \
    --name bench --token-file "$out/station.token" "$device" >"$out/station.out" 2>"$out/station.log" &
station=$!
pids+=("$station")
# Until the page answers (the rate search over a pseudo-terminal takes a few seconds).
for _ in $(seq 300); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/metrics" && break
    kill -0 "$station" 2>/dev/null || { echo "the station ended:" >&2; cat "$out/station.log" >&2; exit 1; }
    sleep 0.1
done
curl -sf -o /dev/null "http://127.0.0.1:$port/metrics" ||
    { echo "the station's /metrics did not answer in 30 s" >&2; cat "$out/station.log" >&2; exit 1; }

echo "station on $device, page on 127.0.0.1:$port: $clients WebSocket clients ($ws_path)," \
    "/metrics each second, $seconds s"
"$python" "$root/bench/station_load.py" "$port" "$seconds" "$clients" "$ws_path" >"$out/load.json" &
load=$!
pids+=("$load")

# One sample a second: seconds since the start, CPU ticks (user + system, every thread), RSS.
ticks=$(getconf CLK_TCK)
sample() {
    local stat rss
    stat=$(<"/proc/$station/stat") || return 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$station/status") || return 1
    stat="${stat##*) }"
    awk -v t="$EPOCHREALTIME" -v t0="$t0" -v rss="$rss" \
        '{ printf "%.3f\t%d\t%d\n", t - t0, $12 + $13, rss }' <<<"$stat"
}
t0=$EPOCHREALTIME
: >"$out/samples.tsv"
while kill -0 "$load" 2>/dev/null; do
    sample >>"$out/samples.tsv" || { echo "the station ended during the run:" >&2; cat "$out/station.log" >&2; exit 1; }
    sleep 1
done
wait "$load" || { echo "the load ended with an error" >&2; exit 1; }
sample >>"$out/samples.tsv"
kill -TERM "$station"
status=0
wait "$station" || status=$?

mkdir -p build/bench
cp "$out/samples.tsv" "build/bench/station-$mode.tsv"
files=$(find "$out/data" -type f ! -name '.*' | wc -l)
bytes=$(find "$out/data" -type f ! -name '.*' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
awk -v ticks="$ticks" -v mode="$mode" '
    NR == 1 { t1 = $1; c1 = $2; first = $3 }
    { t = $1; c = $2; last = $3; if ($3 > max) max = $3 }
    END {
        printf "station (%s): CPU %.1f %% of one core over %.0f s; RSS first %.1f MB, last %.1f MB, max %.1f MB (%d samples)\n",
            mode, 100 * (c - c1) / ticks / (t - t1), t - t1, first / 1024, last / 1024, max / 1024, NR
    }' "$out/samples.tsv"
"$python" - "$out/load.json" <<'SUMMARY'
import json, sys
r = json.load(open(sys.argv[1]))
s = r["station"]
print(f"WebSocket: {r['clients']} clients, {r['messages_min']}..{r['messages_max']} messages each, "
      f"{r['bytes_total']} bytes in all, {r['reconnects']} reconnects"
      + (f" ({'; '.join(r['client_errors'])})" if r["client_errors"] else ""))
print(f"/metrics: {r['scrapes_ok']} scrapes answered, {r['scrapes_failed']} failed"
      + (f" ({r['scrape_last_error']})" if r["scrape_last_error"] else "")
      + f", slowest {r['scrape_max_seconds'] * 1000:.1f} ms")
print("station's counters at the end: " + ", ".join(f"{k} {v:g}" for k, v in sorted(s.items())))
SUMMARY
echo "recorded: $files files, $bytes bytes; exit status after SIGTERM: $status (0 expected)"
echo "samples: build/bench/station-$mode.tsv"
