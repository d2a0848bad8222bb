#!/usr/bin/env bash
# Nothing ends or goes wrong without a word: a log line reaches standard error also when that is
# no terminal (started from the desktop), and the session bus going away ends kvip-ai with a
# line and a failure status, not as a silent success.
#   silent-exits.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"
bus_pid=
trap 'stop_plain; [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; stop_kvip; rm -rf "$work"' EXIT

serving() { # the socket is the one of the copy started last, which was removed before
  wait_until 30 test -S "$socket" && kill -0 "$kvip_pid" 2>/dev/null
}

echo "== a log line without a terminal"
rm -rf "$settings_dir"
mkdir -p "$settings_dir"
printf '{"version": 1, "values": {' >"$settings"
rm -f "$socket"
start_plain "$work/log.log"
serving || fail "kvip-ai did not start"
wait_until 10 grep -q "Kvip AI: indstillingsfilen" "$kvip_log" ||
  fail "the unreadable settings file was not told on standard error"
stop_plain

echo "== the session bus goes away"
rm -rf "$settings_dir"
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=1 \
  >"$work/bus.address" 2>"$work/bus.log" &
bus_pid=$!
wait_until 10 test -s "$work/bus.address" || fail "no session bus for the test"
rm -f "$socket"
start_plain "$work/bus-lost.log" DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus.address")"
serving || fail "kvip-ai did not start on the test's bus"
kill "$bus_pid"
wait "$bus_pid" 2>/dev/null
bus_pid=
wait_until 20 sh -c "! kill -0 $kvip_pid" || fail "kvip-ai runs on without its session bus"
wait "$kvip_pid"
status=$?
kvip_pid=
[ "$status" -ne 0 ] || fail "the session bus went away, and kvip-ai ended with status 0"
[ "$(log_lines "sessionsbussen")" -eq 1 ] || fail "not one line about the session bus: $(cat "$kvip_log")"
grep -q '"initialized"' "$settings" || fail "the settings were not written before leaving"
echo "a log line without a terminal was seen; the lost session bus was told and failed"
