#!/usr/bin/env bash
# What the interference watch adds to `veltrano-cli stats`: a simulated BINR2 recording at
# 20 Hz read by stats with the watch and with --no-watch. Instruction counts from callgrind
# (repeatable on a shared machine) on a smaller file, then wall times on the full one.
# Usage: bench/watch_cost.sh [MB of recording] [MB for callgrind] [runs]   (default 100 10 3)
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-100}"
small="${2:-10}"
runs="${3:-3}"
cmake --build build/release --target veltrano-cli veltrano-sim >/dev/null
cli=build/release/tools/cli/veltrano-cli

out="$(mktemp -d /tmp/veltrano-watch-cost.XXXXXX)"
trap 'rm -rf "$out"' EXIT
for mb in "$small" "$size"; do
    build/release/tools/sim/veltrano-sim --out "$out/run$mb.b2" --protocol binr2 --rate 20 \
        --size "$mb" >/dev/null 2>&1
done

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$cli" stats "$@" \
        >/dev/null 2>"$out/cg.txt"
    sed -n 's/.*Collected : //p' "$out/cg.txt"
}
with=$(instructions "$out/run$small.b2")
without=$(instructions --no-watch "$out/run$small.b2")
awk -v a="$with" -v b="$without" -v mb="$small" 'BEGIN {
    printf "callgrind, %d MB: %.0f M instructions with the watch, %.0f M without: +%.1f %%\n",
        mb, a / 1e6, b / 1e6, (a - b) * 100 / b }'

wall() {
    local best=""
    for _ in $(seq "$runs"); do
        local t0 t1
        t0=$(date +%s.%N)
        "$cli" stats "$@" >/dev/null
        t1=$(date +%s.%N)
        best=$(awk -v a="$best" -v d="$(echo "$t1 - $t0" | bc)" \
            'BEGIN { print (a == "" || d < a) ? d : a }')
    done
    echo "$best"
}
with=$(wall "$out/run$size.b2")
without=$(wall --no-watch "$out/run$size.b2")
awk -v a="$with" -v b="$without" -v mb="$size" -v n="$runs" 'BEGIN {
    printf "wall, %d MB (best of %d): %.2f s with the watch, %.2f s without: +%.1f %%\n",
        mb, n, a, b, (a - b) * 100 / b }'
