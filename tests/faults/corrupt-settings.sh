#!/usr/bin/env bash
# A settings file that cannot be read at start: kept aside as settings.json.corrupt-*, the
# defaults are used and written, one line is logged, and the program runs on. The same for what
# is no file to read at all (a FIFO, a link to /dev/zero, a folder): start-up neither waits on
# it nor reads it, and the link or node itself is moved aside.
#   corrupt-settings.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"

valid='{"version": 1, "values": {"initialized": {"bool": true}, "enabled": {"bool": false}}}'
declare -A cases=(
  [binary]=$(printf 'x\x01\x02\xff\xfe\x80PK\x03\x04\x7f')
  [truncated]=${valid:0:40}
  [not-a-document]='[1, 2, 3]'
  [other-version]='{"version": 2, "values": {}}'
  [empty]=''
)

for name in "${!cases[@]}"; do
  echo "== $name"
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
  printf '%s' "${cases[$name]}" >"$settings"
  cp "$settings" "$work/original"

  start_kvip "$work/$name.log"
  wait_ready
  asides=("$settings".corrupt-*)
  [ ${#asides[@]} -eq 1 ] && [ -f "${asides[0]}" ] || fail "$name: not kept aside once: ${asides[*]}"
  cmp -s "${asides[0]}" "$work/original" || fail "$name: the kept copy differs from the file"
  lines=$(log_lines "indstillingsfilen .* kunne ikke læses")
  [ "$lines" -eq 1 ] || fail "$name: $lines log lines about the file, not one"
  # The first run's defaults are written at once: a document holding the defaults.
  wait_until 10 grep -q '"initialized"' "$settings" || fail "$name: the defaults were not written"
  grep -q '"actions"' "$settings" || fail "$name: the default actions were not written"
  kill -0 "$kvip_pid" 2>/dev/null || fail "$name: kvip-ai ended"
  stop_kvip

  # The rewritten file is one the program itself reads: nothing else is moved aside.
  start_kvip "$work/$name-again.log"
  wait_ready
  asides=("$settings".corrupt-*)
  [ ${#asides[@]} -eq 1 ] || fail "$name: the rewritten file was not readable"
  [ "$(log_lines "indstillingsfilen")" -eq 0 ] || fail "$name: complaint about the rewritten file"
  stop_kvip
done
declare -A nodes=(
  [fifo]='mkfifo "$settings"; test -p "$aside"'
  [link-to-dev-zero]='ln -s /dev/zero "$settings"; test "$(readlink "$aside")" = /dev/zero'
  [folder]='mkdir "$settings"; test -d "$aside"'
)
for name in "${!nodes[@]}"; do
  echo "== $name"
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
  make=${nodes[$name]%%;*}
  check=${nodes[$name]#*; }
  eval "$make"

  start_kvip "$work/$name.log"
  wait_ready
  # The running copy holds the single-instance lock and answers a second start.
  timeout 20 "$kvip" >"$work/$name-second.log" 2>&1 || fail "$name: a second start was not answered"
  asides=("$settings".corrupt-*)
  [ ${#asides[@]} -eq 1 ] || fail "$name: not kept aside once: ${asides[*]}"
  aside=${asides[0]}
  eval "$check" || fail "$name: what was kept aside is not the node itself"
  [ "$(log_lines "indstillingsfilen .* kunne ikke læses")" -eq 1 ] || fail "$name: not one log line"
  wait_until 10 test -f "$settings" || fail "$name: no settings file was written"
  grep -q '"initialized"' "$settings" || fail "$name: the defaults were not written"
  stop_kvip
done
echo "all corrupt files and nodes kept aside, defaults used"
