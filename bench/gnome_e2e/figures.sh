#!/usr/bin/env bash
# Measures kvip-ai's end-to-end figures on a private headless GNOME Shell under Wayland: latency
# from the injected event completing a shake to the running application's window focused, and
# wake-ups while the pointer is still.
#   bench/gnome_e2e/figures.sh [BUILD_DIR]      (default build/release; built when missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
if [ ! -d "$build" ]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target kvip-ai kvip-gnome-figures kvip-gnome-extension >/dev/null
export KVIP_AI=$PWD/$build/app/kvip-ai
exec tests/fixture/gnome-session.sh --extension-dir "$PWD/$build/gnome-extension" \
  --unsafe-mode --allow "$KVIP_AI" -- "$PWD/$build/bench/gnome_e2e/kvip-gnome-figures"
