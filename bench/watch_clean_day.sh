#!/usr/bin/env bash
# False alarms of the interference and integrity watch: a clean simulated day at 20 Hz in each
# protocol, through `veltrano-cli watch --json`, its jamming (snr-drop, sky-count-drop) and
# spoofing (snr-uniform, snr-rise, position-jump, time-jump, sky-jump) events counted; the goal
# is none. Integrity events (fix-lost, rtk-lost, dop, diff-age) are counted apart: the
# simulator's receiver loses its fix now and then, as real ones do.
# Usage: bench/watch_clean_day.sh [hours] [protocol...]   (default 24 h; nmea binr binr2)
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:-24}"
shift || true
protocols=("$@")
[ ${#protocols[@]} -gt 0 ] || protocols=(nmea binr binr2)
cmake --build build/release --target veltrano-cli veltrano-sim >/dev/null

out="$(mktemp -d /tmp/veltrano-watch-day.XXXXXX)"
trap 'rm -rf "$out"' EXIT
for protocol in "${protocols[@]}"; do
    case "$protocol" in
    nmea) file="$out/day.nme" ;;
    binr) file="$out/day.dat" ;;
    binr2) file="$out/day.b2" ;;
    *) echo "unknown protocol $protocol (nmea, binr or binr2)" >&2 && exit 2 ;;
    esac
    build/release/tools/sim/veltrano-sim --out "$file" --protocol "$protocol" --rate 20 \
        --duration $((hours * 3600)) >/dev/null 2>&1
    size=$(($(stat -c %s "$file") / 1048576))
    start=$(date +%s)
    build/release/tools/cli/veltrano-cli watch --json "$file" >"$out/events.jsonl"
    seconds=$(($(date +%s) - start))
    # Each event's closing line (every event is closed at the end of the file).
    closed() { grep -E "\"kind\":\"($1)\"" "$out/events.jsonl" | grep -vc '"end":null' || true; }
    jam=$(closed 'snr-drop|sky-count-drop')
    spoof=$(closed 'snr-uniform|snr-rise|position-jump|time-jump|sky-jump')
    integrity=$(closed 'fix-lost|rtk-lost|dop|diff-age')
    printf '%-5s %2d h at 20 Hz, %5d MB, watched in %3d s: jamming %d, spoofing %d, integrity %d\n' \
        "$protocol" "$hours" "$size" "$seconds" "$jam" "$spoof" "$integrity"
    rm -f "$file"
done
