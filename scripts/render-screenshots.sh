#!/usr/bin/env bash
# Renders the settings window's three tabs (docs/settings-*.png) and the tray's popup menu
# (docs/tray-menu.png) under a private X session.
#   scripts/render-screenshots.sh [BUILD_DIR]   (default: build/dev, configured with the dev preset)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
[ -f "$build/build.ninja" ] || cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" --target kvip-settings-screenshots
tests/fixture/desktop-session.sh -- "$build/tools/screenshots/kvip-settings-screenshots" docs
