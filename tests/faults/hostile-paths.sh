#!/usr/bin/env bash
# Paths the program takes from the desktop that are no files to read: an action's icon or
# desktop entry that is a FIFO (whose open waits for a writer for ever), one entry of the
# applications folder that is a FIFO. Start-up neither waits on them nor reads them: the program
# listens and answers. And SIGTERM, SIGINT and SIGHUP end it within a second while its start is
# held by an open that still waits (GIO's own mimeapps.list made a FIFO).
#   hostile-paths.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"

applications=$XDG_DATA_HOME/applications
entry() { # entry ID [KEY=VALUE...]: a valid application entry
  local id=$1
  shift
  { printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$id"; printf '%s\n' "$@"; } \
    >"$applications/$id.desktop"
}
# settings whose only action opens ID
actions_for() {
  mkdir -p "$settings_dir"
  printf '{"version": 1, "values": {"initialized": {"bool": true}, "actions": {"data": "[{\\"modifier\\":\\"none\\",\\"bundleID\\":\\"%s\\"}]"}}}' \
    "$1" >"$settings"
}
reset() {
  rm -rf "$settings_dir" "$applications" "$XDG_CONFIG_HOME/mimeapps.list" "$work/nodes"
  mkdir -p "$applications" "$work/nodes"
}

declare -A starts=(
  [icon-fifo]='mkfifo "$work/nodes/icon.png"; entry org.example.Fifo "Icon=$work/nodes/icon.png"; actions_for org.example.Fifo'
  [action-entry-fifo]='mkfifo "$applications/org.example.Fifo.desktop"; actions_for org.example.Fifo'
  [listed-entry-fifo]='mkfifo "$applications/org.example.Other.desktop"; entry org.example.Fine; actions_for org.example.Fine'
)
for name in "${!starts[@]}"; do
  echo "== $name"
  reset
  eval "${starts[$name]}"
  start_kvip "$work/$name.log"
  wait_ready
  # The second start opens the settings window, whose pop-ups show the applications' icons.
  timeout 20 "$kvip" >/dev/null 2>&1 || fail "$name: a second start was not answered"
  timeout 20 "$kvip" >/dev/null 2>&1 || fail "$name: a third start was not answered"
  kill -0 "$kvip_pid" 2>/dev/null || fail "$name: kvip-ai ended"
  stop_kvip
done

# The thread that waits in open() on a FIFO, if any.
waiting_on_fifo() {
  grep -l '^wait_for_partner$' /proc/"$kvip_pid"/task/*/wchan >/dev/null 2>&1
}
for signal in TERM INT HUP; do
  echo "== SIG$signal during an open that waits"
  reset
  mkfifo "$XDG_CONFIG_HOME/mimeapps.list"
  start_kvip "$work/$signal.log"
  wait_until 30 waiting_on_fifo || fail "SIG$signal: no open waits on the FIFO, nothing to test"
  sent=$(date +%s%N)
  kill -"$signal" "$kvip_pid"
  wait_until 5 sh -c "! kill -0 $kvip_pid" || fail "SIG$signal: kvip-ai still runs 5 s after the signal"
  elapsed_ms=$((($(date +%s%N) - sent) / 1000000))
  wait "$script_pid"
  script_pid=
  [ "$elapsed_ms" -le 1000 ] || fail "SIG$signal: kvip-ai ended only ${elapsed_ms} ms after the signal"
  grep -q "svarede ikke på SIG$signal" "$kvip_log" || fail "SIG$signal: no word of the forced end"
  fuser "$XDG_RUNTIME_DIR/kvip-ai.lock" >/dev/null 2>&1 && fail "SIG$signal: the lock is still held"
  echo "gone after $elapsed_ms ms"
done
echo "no path from the desktop held kvip-ai, and every signal ended it in time"
