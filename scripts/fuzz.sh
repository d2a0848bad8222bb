#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   default: 600 seconds for every target
# Each run starts from the seed corpus in tests/fuzz/corpus/<name>/ (copied, never changed) and
# stops at the first crash, leak, sanitizer report or timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}; shift || true
scripts/bootstrap.sh
cmake --preset fuzz >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(sed -n 's/^kvip_add_fuzzer(\(fuzz-[a-z-]*\) .*/\1/p' tests/fuzz/CMakeLists.txt))
fi
cmake --build --preset fuzz --target "${targets[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  corpus=$work/${target#fuzz-}
  mkdir -p "$corpus"
  cp -r tests/fuzz/corpus/"${target#fuzz-}"/. "$corpus"/ 2>/dev/null || true
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$corpus" 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|Done)' || true
  test "${PIPESTATUS[0]}" -eq 0 || { echo "fuzz: $target failed" >&2; exit 1; }
done
