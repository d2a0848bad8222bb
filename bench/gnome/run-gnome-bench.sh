#!/usr/bin/env bash
# run-gnome-bench.sh BUILD_DIR [RUNS]: the GNOME Shell figures, each in a fresh headless shell:
# with the extension serving the real kvip-ai (its glow on, and off), with it serving this
# benchmark as a stand-in client, and without the extension. The four shells take turns, RUNS
# times (default 3), so that a change in the machine's load reaches every mode alike; the medians
# are over the runs. The fixture installs the extension's variant for the shell it starts
# (GNOME 43 or 45 and later). Prints the raw lines and the medians; a release build gives the
# figures for docs/figures.md.
set -euo pipefail
build=$(cd "${1:?usage: run-gnome-bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/../../tests/fixture/gnome-session.sh
bench=$build/bench/gnome/kvip-gnome-shell-bench
export KVIP_AI=$build/app/kvip-ai
out=$(mktemp)
trap 'rm -f "$out"' EXIT

with_extension() { # with_extension CLIENT BENCH_ARGS...
  local client=$1
  shift
  "$fixture" --extension-dir "$build/gnome-extension" --unsafe-mode --allow "$client" -- "$bench" "$@" --rounds 1
}
for ((run = 1; run <= runs; run++)); do
  with_extension "$KVIP_AI" --program | tee -a "$out"
  with_extension "$KVIP_AI" --program --no-glow | tee -a "$out"
  with_extension "$bench" --listen | tee -a "$out"
  "$fixture" --no-extension --unsafe-mode -- "$bench" --rounds 1 | tee -a "$out"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
cpu() { grep "^motion mode=$1 rate=$2 " "$out" | field cpu_us_per_event | median; }
for rate in 125 1000; do
  without=$(cpu no-extension $rate)
  for mode in program program-no-glow listening; do
    with=$(cpu $mode $rate)
    per_frame=$(grep "^motion mode=$mode rate=$rate " "$out" |
      awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } if (f["signals"] / f["frames"] > m) m = f["signals"] / f["frames"] } END { printf "%.2f", m }')
    echo "at $rate Hz, $mode: shell CPU per event $with µs, $without µs without the extension:" \
      "$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.2f", a / b }')×; at most $per_frame signals per frame"
  done
done
grep '^still' "$out"
