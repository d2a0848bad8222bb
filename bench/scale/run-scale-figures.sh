#!/usr/bin/env bash
# Start-up, the Actions tab and the answer to a second kvip-ai with 10 to 10,000 actions and a
# catalogue of 200 desktop entries, on a private X server.
#   bench/scale/run-scale-figures.sh [BUILD_DIR]      (default build/release; built when missing)
# KVIP_AI may name another kvip-ai binary to measure.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
if [ ! -d "$build" ]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target kvip-ai kvip-scale-figures >/dev/null
export KVIP_AI=${KVIP_AI:-$PWD/$build/app/kvip-ai}
export KVIP_TEST_APP=/bin/false KVIP_REPLAY=/bin/false
export KVIP_E2E_OUTPUT=$(mktemp -d /tmp/kvip-scale.XXXXXX)
trap 'rm -rf "$KVIP_E2E_OUTPUT"' EXIT
exec tests/fixture/desktop-session.sh -- "$PWD/$build/bench/scale/kvip-scale-figures"
