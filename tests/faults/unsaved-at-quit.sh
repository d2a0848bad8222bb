#!/usr/bin/env bash
# Settings that cannot be written by the time kvip-ai quits (a full disk under $XDG_CONFIG_HOME)
# make the quit a failure, with a line saying so; a later write that succeeds clears it. Needs
# root (a tmpfs in a mount namespace of its own); skipped (77) where mounting is not permitted.
#   unsaved-at-quit.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1

if [ -z "${KVIP_FAULTS_UNSHARED:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "SKIP: mounting a tmpfs needs root and mount namespaces"
    exit 77
  fi
  KVIP_FAULTS_UNSHARED=1 exec unshare --mount --propagation private "$0" "$@"
fi
mount -t tmpfs -o size=64k,mode=0700 kvip-full "$XDG_CONFIG_HOME" ||
  { echo "SKIP: mounting a tmpfs is not permitted here"; exit 77; }
source "$(dirname "$0")/faults-lib.sh"
unsaved="afslutter uden at have gemt alle indstillinger"

quit_status() { # quit_status LOG: starts kvip-ai, ends it with SIGTERM once it runs; its status
  start_kvip "$1"
  wait_ready
  kill -TERM "$kvip_pid"
  wait "$script_pid"
  local status=$?
  script_pid=
  return "$status"
}

echo "== the disk is full at quit"
dd if=/dev/zero of="$XDG_CONFIG_HOME/filler" bs=1k 2>/dev/null
quit_status "$work/full.log"
status=$?
[ "$status" -ne 0 ] || fail "the settings could not be written, and the quit had status 0"
[ "$(log_lines "$unsaved")" -eq 1 ] || fail "not one line about the unsaved settings"
[ -e "$settings" ] && fail "a settings file on a full disk: $(head -c 300 "$settings")"

echo "== room again: the quit is a success"
rm -f "$XDG_CONFIG_HOME/filler"
quit_status "$work/room.log"
status=$?
[ "$status" -eq 0 ] || fail "the settings were written, and the quit had status $status"
[ "$(log_lines "$unsaved")" -eq 0 ] || fail "a line about unsaved settings that were saved"
grep -q '"initialized"' "$settings" || fail "the settings were not written"
echo "a quit with unwritten settings failed with one line; a written one succeeded"
