#!/usr/bin/env bash
# Renders the settings window as GNOME Shell under Wayland shows it, title bar included
# (docs/settings-gnome-<shell version>.png), in a private headless GNOME session.
#   scripts/render-gnome-screenshot.sh [BUILD_DIR]   (default: build/release)
#   scripts/debian-root.sh scripts/render-gnome-screenshot.sh   the other release's GNOME
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# Inside the session: the program with its settings window open, pictured once it is mapped.
if [ "${1:-}" = --inside ]; then
  kvip=$2 out=$3
  "$kvip" --settings &
  pid=$!
  eval_in_shell() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
      --method org.gnome.Shell.Eval "$1"
  }
  for _ in $(seq 150); do
    eval_in_shell "global.display.focus_window?.get_title() ?? ''" | grep -q 'Kvip AI' && break
    sleep 0.2
  done
  sleep 1 # the first frames after mapping
  gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
    --method org.gnome.Shell.Screenshot.ScreenshotWindow true false false "$out" >/dev/null
  kill "$pid"
  exit 0
fi
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -f "$build/build.ninja" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build" --target kvip-ai kvip-gnome-extension
major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
out=$PWD/docs/settings-gnome-$major.png

tests/fixture/gnome-session.sh --extension-dir "$build/gnome-extension" --unsafe-mode \
  --allow "$build/app/kvip-ai" -- "$self" --inside "$build/app/kvip-ai" "$out"
echo "$out"
