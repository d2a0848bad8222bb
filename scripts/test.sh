#!/usr/bin/env bash
# Checks and tests everything, cheapest first so that a fault stops the run early: formatting
# of every C, C++ and JavaScript file and the JavaScript's lint, the developer and release builds (warnings are errors in both; the
# release build's -O3 finds warnings the debug build does not), the whole test suite (unit,
# widget, X11 and end-to-end tests; each desktop test starts its own Xvfb, window manager and
# session bus), then the same suite under AddressSanitizer + UndefinedBehaviorSanitizer with
# leak detection, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

scripts/check-format.sh

cmake --preset dev >/dev/null
cmake --build --preset dev

cmake --preset release >/dev/null
cmake --build --preset release

ctest --preset dev

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

KVIP_FUZZ_JOBS=2 scripts/fuzz.sh 3
