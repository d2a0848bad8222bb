#!/usr/bin/env bash
# Checks and tests everything, cheapest first so that a fault stops the run early, on this
# machine's Debian release and on the other supported one.
#
# This release: formatting of every C, C++ and JavaScript file and the JavaScript's lint, the
# developer and release builds (warnings are errors in both; the release build's -O3 finds
# warnings the debug build does not), the whole test suite (unit, widget, X11, GNOME and
# end-to-end tests; each desktop test starts its own display server and buses), the same suite
# under AddressSanitizer + UndefinedBehaviorSanitizer with leak detection, and a short run of
# every fuzz target.
#
# The other release (Debian 13 on a Debian 12 machine, Debian 12 on a Debian 13 one), in a root
# made by scripts/debian-root.sh (made or refreshed in the background while this release's stage
# runs; as root, through sudo when not run as root): a check that a run stopped half-way leaves
# no mount; then, in the root, this same script, which there runs the formatting check, the
# release build (warnings are errors) and the whole test suite on it, every label (KDE Plasma's
# only exist on Debian 13). HACKING.md says why the split.
#   scripts/test.sh                 both stages
#   scripts/test.sh --this-release  this release only; says at the end that the other was not run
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

case "${1:-}" in
  '') other=$(scripts/debian-root.sh --codename) ;;
  --this-release) other= ;;
  *)
    echo "test: unknown option '$1' (scripts/test.sh [--this-release])" >&2
    exit 2
    ;;
esac
as_root=()
if [ -n "$other" ] && [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
  sudo -v || { echo "test: the Debian $other stage needs root (debootstrap, mount, chroot); run as root or with sudo, or pass --this-release" >&2; exit 1; }
fi
if [ -n "$other" ]; then
  # The root is made while this release's stage runs: debootstrap and apt mostly wait on the
  # network and the disk.
  mkdir -p build
  "${as_root[@]}" scripts/debian-root.sh true >build/debian-root.log 2>&1 &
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
  echo "test: Debian $release passed; the other release's stage was NOT run (scripts/test.sh without --this-release runs it)" >&2
  exit 0
fi
echo "test: Debian $other, in a root" >&2
wait "$making_root" || { cat build/debian-root.log >&2; echo "test: no Debian $other root" >&2; exit 1; }
trap - EXIT
"${as_root[@]}" tests/root/stopped-run-leaves-no-mount.sh
"${as_root[@]}" scripts/debian-root.sh scripts/test.sh
echo "test: Debian $release (everything) and Debian $other (root stage) passed" >&2
