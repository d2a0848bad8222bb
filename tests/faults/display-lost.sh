#!/usr/bin/env bash
# The X server going away under a running kvip-ai (on its first run, with the settings window
# open): it ends by itself with a clear message and status 1, not by a signal (no core dump),
# and what it had stored is on disk.
#   display-lost.sh KVIP_AI   (inside the desktop fixture, for its HOME and XDG folders)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"

# An X server of its own, to be killed; the fixture's stays for the others.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -nolisten tcp -noreset +extension XInputExtension \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 20 display <&"$displayfd" || fail "Xvfb did not start"
exec {displayfd}>&-

rm -rf "$settings_dir"
DISPLAY=:$display "$kvip" 2>"$work/errors" &
kvip_pid=$!
wait_ready
kill -9 "$xvfb"
wait "$xvfb" 2>/dev/null

for _ in $(seq 200); do kill -0 "$kvip_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$kvip_pid" 2>/dev/null && fail "still running 10 s after its display went"
wait "$kvip_pid"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1 (above 128: killed by a signal)"
# Either the program's own word or, when the toolkit sees the broken connection first, the
# toolkit's (it then ends the process with status 1 itself).
grep -q '^kvip-ai: .*skærm\|X11 connection broke' "$work/errors" ||
  fail "no clear message: $(cat "$work/errors")"
grep -q '"initialized"' "$settings" || fail "the first run's settings were not written"
echo "ended with status 1: $(grep 'kvip-ai:\|X11' "$work/errors")"
