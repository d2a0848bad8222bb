#!/usr/bin/env bash
# Checks and tests everything, cheapest first so that a fault stops the run early, on this
# machine's Debian release and, when asked, on the other supported one too.
#
# This release: formatting of every C, C++ and JavaScript file and the JavaScript's lint, the
# developer and release builds (warnings are errors in both; the release build's -O3 finds
# warnings the debug build does not), the whole test suite (unit, widget, X11, GNOME and end-to-end tests; each desktop test starts its own
# display server and buses), the same suite under AddressSanitizer + UndefinedBehaviorSanitizer
# with leak detection, and a short run of every fuzz target.
#
# The other release (Debian 13 on a Debian 12 machine, Debian 12 on a Debian 13 one), in a root
# made by scripts/debian-root.sh (made or refreshed in the background while this release's stage
# runs): a check that a run stopped half-way leaves no mount; then, in the root, this same
# script, which there runs the formatting check, the release build (warnings are errors) and the
# whole test suite on it. HACKING.md says why the split.
#   scripts/test.sh                  this release; says at the end that the other was not run
#   scripts/test.sh --both-releases  both stages (needs root and a few GB free for the root)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

if [ -e /etc/kvip-ai-root ]; then
  echo "test: Debian $release (root stage): formatting, the release build, the whole suite" >&2
  scripts/check-format.sh
  cmake --preset release >/dev/null
  cmake --build --preset release
  ctest --test-dir build/release --output-on-failure -j4 --timeout 600
  exit 0
fi

other=
if [ "${1:-}" = --both-releases ]; then
  other=$(scripts/debian-root.sh --codename)
  # The root is made while this release's stage runs: debootstrap and apt mostly wait on the
  # network and the disk.
  mkdir -p build
  scripts/debian-root.sh true >build/debian-root.log 2>&1 &
  making_root=$!
  trap 'kill "$making_root" 2>/dev/null || true' EXIT
fi

echo "test: Debian $release: formatting, builds, the whole suite, ASan, fuzzing" >&2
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

if [ -z "$other" ]; then
  echo "test: Debian $release passed; the other release's stage was NOT run (scripts/test.sh --both-releases runs it)" >&2
  exit 0
fi
echo "test: Debian $other, in a root" >&2
wait "$making_root" || { cat build/debian-root.log >&2; echo "test: no Debian $other root" >&2; exit 1; }
trap - EXIT
tests/root/stopped-run-leaves-no-mount.sh
scripts/debian-root.sh scripts/test.sh
echo "test: Debian $release (everything) and Debian $other (root stage) passed" >&2
