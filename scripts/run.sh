#!/usr/bin/env bash
# Builds the program (release build) and starts it in the current desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kvip-ai kvip-replay
exec build/release/app/kvip-ai "$@"
