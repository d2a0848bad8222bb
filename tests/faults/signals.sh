#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the tray utility normally: what it still had to write reaches
# the settings file, the single-instance lock is given back, and the exit status is 0.
#   signals.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"

for signal in TERM INT HUP; do
  echo "== SIG$signal"
  rm -rf "$settings_dir"
  start_kvip "$work/$signal.log"
  wait_ready
  # A second start opens the settings window, whose placement is written at once.
  timeout 20 "$kvip" >/dev/null 2>&1 || fail "SIG$signal: a second start was not answered"
  kill -"$signal" "$kvip_pid"
  wait "$script_pid"
  status=$?
  script_pid=
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status, not 0"
  grep -q '"initialized"' "$settings" || fail "SIG$signal: the settings were not written"
  grep -q '"settingsPositioned"' "$settings" || fail "SIG$signal: the last change was not written"
  fuser "$XDG_RUNTIME_DIR/kvip-ai.lock" >/dev/null 2>&1 && fail "SIG$signal: the lock is still held"
  # The next start is the first copy again, and reads the file it left.
  start_kvip "$work/$signal-again.log"
  wait_ready
  [ "$(log_lines "indstillingsfilen")" -eq 0 ] || fail "SIG$signal: the file left behind is unreadable"
  stop_kvip
done
echo "every signal ended kvip-ai normally with its settings written"
