#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them side by side, each for SECONDS.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   default: 600 seconds for every target
#   KVIP_FUZZ_BUILD_DIR=dir                 build there instead of build/fuzz
#   KVIP_FUZZ_JOBS=n                        targets running at once (default: one per core)
# Each run starts from the seed corpus in tests/fuzz/corpus/<name>/ (copied, never changed) and
# stops at the first crash, leak, sanitizer report or timeout; the input that caused it is kept
# in <build dir>/fuzz-artifacts/ and the end of the target's log is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=${KVIP_FUZZ_BUILD_DIR:-build/fuzz}
scripts/bootstrap.sh
cmake --preset fuzz -B "$build" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^kvip_add_fuzzer(\(fuzz-[a-z-]*\) .*/\1/p' tests/fuzz/CMakeLists.txt)
fi
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
# At most one target per core at a time: each takes a few hundred MB under the sanitizers.
jobs=${KVIP_FUZZ_JOBS:-$(nproc)}
run() { # run TARGET: one target's whole run; its exit status goes to $work/TARGET.status
  local target=$1 corpus=$work/corpus/${1#fuzz-} status=0
  mkdir -p "$corpus"
  cp -r tests/fuzz/corpus/"${target#fuzz-}"/. "$corpus"/
  # A GLib critical means that the backend handed GLib something it must not: count it a fault.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    G_DEBUG=fatal-criticals \
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" >"$work/$target.log" 2>&1 ||
    status=$?
  echo "$status" >"$work/$target.status"
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$work/$target.status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/$target.log")
  echo "$target: ${executions:-?} executions in ${seconds}s, peak RSS ${rss:-?} MB, exit $status"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/$target.log" >&2
    failed=1
  fi
done
exit "$failed"
