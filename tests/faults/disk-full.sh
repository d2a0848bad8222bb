#!/usr/bin/env bash
# A full disk under $XDG_CONFIG_HOME (a 64 KiB tmpfs, filled up): the settings write fails
# with one log line, kvip-ai runs on, the old file stays as it was, and a quit with the settings
# still unwritten fails with a line saying so. Needs root (to mount in a mount namespace of its
# own); skipped (77) where mounting is not permitted.
#   disk-full.sh KVIP_AI   (inside the desktop fixture)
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

# The user's values, but not yet through the first run: the start writes the defaults.
mkdir -p "$settings_dir"
printf '%s' '{"version": 1, "values": {"enabled": {"bool": false}, "glowHex": {"string": "12ab34"}}}' \
  >"$settings"
cp "$settings" "$work/old"
dd if=/dev/zero of="$XDG_CONFIG_HOME/filler" bs=1k 2>/dev/null
[ "$(df --output=avail "$XDG_CONFIG_HOME" | tail -n1)" -eq 0 ] || fail "the disk is not full"

start_kvip "$work/kvip.log"
wait_ready
failed="kunne ikke gemme indstillingerne"
wait_until 10 grep -q "$failed" "$kvip_log" || fail "the failed write was not logged"
kill -0 "$kvip_pid" 2>/dev/null || fail "kvip-ai ended on the full disk"
cmp -s "$settings" "$work/old" || fail "the old file changed: $(head -c 300 "$settings")"
leftovers=$(ls -A "$settings_dir" | grep -v '^settings.json$')
[ -z "$leftovers" ] || fail "left behind: $leftovers"

# Later writes (the settings window settling) fail as well, but are not logged again. Nothing
# tells when they have been tried, so this gives them a few seconds.
wait_until 3 grep -q '"initialized"' "$settings" && fail "a write got through on a full disk"
lines=$(log_lines "$failed")
[ "$lines" -eq 1 ] || fail "$lines log lines about the failed write, not one"
kill -0 "$kvip_pid" 2>/dev/null || fail "kvip-ai ended on the full disk"

kill -TERM "$kvip_pid"
wait "$script_pid"
status=$?
script_pid=
[ "$status" -ne 0 ] || fail "the settings were never written, and the quit had status 0"
[ "$(log_lines "afslutter uden at have gemt alle indstillinger")" -eq 1 ] ||
  fail "not one line about the unsaved settings at quit"
cmp -s "$settings" "$work/old" || fail "the old file changed at quit: $(head -c 300 "$settings")"
echo "write failed once with one log line; the old file is intact; kvip-ai runs on; the quit failed"
