#!/usr/bin/env bash
# run-kwin-bench.sh [BUILD_DIR [ROUNDS]]: the KDE Plasma figures in a headless KWin
# (tests/fixture/kwin-session.sh, permission checks on): KWin with the real kvip-ai sampling and
# without its script by turns, then the latency and still-pointer runs. Prints the raw lines and
# the medians; a release build (the default, build/release) gives the figures for
# docs/figures.md. Runs in the Debian 13 root: scripts/debian-root.sh bench/kwin/run-kwin-bench.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/release}" && pwd)
rounds=${2:-3}
cmake --build "$build" --target kvip-ai kvip-kwin-figures kvip-kwin-script >/dev/null
fixture=tests/fixture/kwin-session.sh
bench=$build/bench/kwin/kvip-kwin-figures
export KVIP_AI=$build/app/kvip-ai
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$fixture" --program "$KVIP_AI" --input-client "$bench" -- "$bench" --rounds "$rounds" | tee "$out"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
motion() { grep "^motion mode=$1 rate=$2 " "$out"; }
# Each round's ratio, with and without the script measured one after the other.
ratio() {
  paste <(motion program "$1" | field kwin_cpu_us_per_event) <(motion no-script "$1" | field kwin_cpu_us_per_event) |
    awk '{ print $1 / $2 }'
}
for rate in 125 1000; do
  without=$(motion no-script $rate | field kwin_cpu_us_per_event | median)
  with=$(motion program $rate | field kwin_cpu_us_per_event | median)
  per_call=$(motion program $rate | awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } print f["samples"] / f["calls"] }' | median)
  echo "at $rate Hz: KWin's CPU per event, median: $with µs with the program sampling, $without µs" \
    "without the script; median of the rounds' ratios $(ratio $rate | median | xargs printf %.2f)×" \
    "($(ratio $rate | xargs printf '%.2f ')); median $(printf %.1f "$per_call") samples per call"
done
echo "injected event -> running app's window active: median $(grep '^latency' "$out" | field ms | median) ms" \
  "over $(grep -c '^latency' "$out") runs"
grep '^still' "$out"
