#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit, widget, X11 and end-to-end tests
# (each desktop test starts its own Xvfb, window manager and session bus), then the same suite
# under AddressSanitizer + UndefinedBehaviorSanitizer with leak detection, then a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

KVIP_FUZZ_JOBS=2 scripts/fuzz.sh 3
