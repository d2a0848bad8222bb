#!/usr/bin/env bash
# Measures the end-to-end figures of kvip-ai on a private X server (Xvfb + openbox + XEmbed
# tray): latency from the XTEST event completing a shake to the target, CPU per motion event
# against the bare receive loop, CPU and wake-ups while still, resident memory, start-up time.
#   bench/e2e/figures.sh [BUILD_DIR]      (default build/release; built when missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
if [ ! -d "$build" ]; then
  cmake --preset release >/dev/null
fi
targets=(kvip-ai kvip-test-app kvip-e2e-figures kvip-monitor-bench)
cmake --build "$build" --target "${targets[@]}" >/dev/null
export KVIP_AI=$PWD/$build/app/kvip-ai
export KVIP_TEST_APP=$PWD/$build/platform/linux/testapp/kvip-test-app
export KVIP_REPLAY=/bin/false
export KVIP_E2E_OUTPUT=$(mktemp -d /tmp/kvip-figures.XXXXXX)
export KVIP_BARE_MONITOR=${KVIP_BARE_MONITOR:-$PWD/$build/bench/monitor/kvip-monitor-bench}
export KVIP_BARE_MONITOR_ARGS=${KVIP_BARE_MONITOR_ARGS:---listen}
trap 'rm -rf "$KVIP_E2E_OUTPUT"' EXIT
exec tests/fixture/desktop-session.sh --xembed-tray -- "$PWD/$build/bench/e2e/kvip-e2e-figures"
