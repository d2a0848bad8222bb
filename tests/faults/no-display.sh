#!/usr/bin/env bash
# A start without a usable display: DISPLAY unset, empty, or naming no server. kvip-ai says so
# on stderr and exits with status 1, not by a signal (no core dump).
#   no-display.sh KVIP_AI   (outside any desktop session)
set -uo pipefail
kvip=$1
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

check() { # check DESCRIPTION ENV-ARGS...
  local description=$1
  shift
  local errors status
  errors=$(env "$@" XDG_RUNTIME_DIR="$runtime" timeout 30 "$kvip" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || { echo "FAIL: $description: exit status $status, not 1: $errors" >&2; exit 1; }
  grep -q '^kvip-ai: .*\(skærm\|DISPLAY\)' <<<"$errors" ||
    { echo "FAIL: $description: no clear message: $errors" >&2; exit 1; }
  echo "$description: $errors"
}

check "DISPLAY unset" -u DISPLAY
check "DISPLAY empty" DISPLAY=
free=90
while [ -e /tmp/.X11-unix/X$free ] || [ -e /tmp/.X$free-lock ]; do free=$((free + 1)); done
check "no server at the display" DISPLAY=:$free
check "no such socket" DISPLAY=unix:/nonexistent/X0
