#!/usr/bin/env bash
# Runs the monitor benchmark in a private desktop session (no window manager: nothing else
# on the server makes traffic). Usage: run-monitor-bench.sh BUILD_DIR [bench args...]
set -euo pipefail
build=${1:?usage: run-monitor-bench.sh BUILD_DIR [EVENTS_AT_125HZ EVENTS_AT_1KHZ STILL_SECONDS ROUNDS]}
shift
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../tests/fixture/desktop-session.sh" --no-wm -- "$build/bench/monitor/kvip-monitor-bench" "$@"
