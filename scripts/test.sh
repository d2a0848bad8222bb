#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit, widget and end-to-end under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev
