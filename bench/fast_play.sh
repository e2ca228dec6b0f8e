#!/usr/bin/env bash
# Times fast play of a ~100 MB BINR2 recording in veltrano under Xvfb with the POSITION panel
# open, beside veltrano-cli convert of the same file, and checks that both NMEA files match.
# Usage: bench/fast_play.sh [copies of demo.b2]   (default 205, about 100 MB)
set -euo pipefail
cd "$(dirname "$0")/.."
copies="${1:-205}"
root="$PWD"
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null

out="$(mktemp -d /tmp/veltrano-fast-play.XXXXXX)"
trap 'rm -rf "$out"' EXIT
for _ in $(seq "$copies"); do cat resources/samples/demo.b2; done > "$out/big.b2"
# The program reopens the panels ticked in the settings file of its current folder.
printf '[Checked]\r\nPositionCheckBox=1\r\n' > "$out/veltrano.ini"
echo "file: $(stat -c %s "$out/big.b2") bytes"

cli="$root/build/release/tools/cli/veltrano-cli"
gui="$root/build/release/src/gui/veltrano"

start=$(date +%s.%N)
"$cli" convert "$out/big.b2" -o "$out/cli.nme" >/dev/null
end=$(date +%s.%N)
cli_s=$(echo "$end - $start" | bc -l)
printf 'veltrano-cli convert: %.2f s\n' "$cli_s"
size=$(stat -c %s "$out/cli.nme")

# The program stays open after playing; the run ends when its NMEA file (big.nme, written
# beside the recording) has reached the size of the converted one. Start-up is included.
rm -f "$out/big.nme"
start=$(date +%s.%N)
(cd "$out" && exec xvfb-run -a sh -c 'echo $$ > gui.pid; exec "$0" big.b2' "$gui") \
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
end=$(date +%s.%N)
gui_s=$(echo "$end - $start" | bc -l)
# The file is closed by the final Stop, 200 ms after the last piece.
sleep 0.5
kill "$(cat "$out/gui.pid")"
wait "$runner" || true
printf 'veltrano fast play:   %.2f s  (%.1f x convert)\n' "$gui_s" "$(echo "$gui_s / $cli_s" | bc -l)"
if cmp -s "$out/cli.nme" "$out/big.nme"; then
    echo "NMEA files identical"
else
    echo "NMEA files differ" >&2
    exit 1
fi
