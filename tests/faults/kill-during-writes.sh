#!/usr/bin/env bash
# kill -9 of kvip-ai while it writes its settings (the first run writes its defaults at once),
# at many points of that write: the file is never torn. It is either still the old document or
# the new one, and the program reads it back without moving it aside.
#   kill-during-writes.sh KVIP_AI   (inside the desktop fixture)
set -uo pipefail
kvip=$1
source "$(dirname "$0")/faults-lib.sh"

# The old document: the user's own values, but not yet through the first run.
old='{"version": 1, "values": {"enabled": {"bool": false}, "glowHex": {"string": "12ab34"}}}'

printf '%s' "$old" >"$work/old"

# Whether the file is a whole settings document in which every key holds its old value or its
# new one. The settings window's frame is written each time the window settles, so it may hold
# any frame of those.
holdsOldOrNew() {
  jq -e -n --slurpfile file "$settings" --slurpfile old "$work/old" --slurpfile new "$work/new" '
    $file[0] as $f | $old[0].values as $o | $new[0].values as $n |
    $f.version == 1 and ($f.values | type) == "object" and
    ($f.values | keys | all(. as $k | ($o | has($k)) or ($n | has($k)))) and
    ($o + $n | keys | all(. as $k | $f.values[$k] as $v |
      $v == $o[$k] or $v == $n[$k] or ($k == "KvipAISettings" and ($v.string | type) == "string")))
  ' >/dev/null 2>&1
}

# The new document, as an undisturbed first run leaves it.
rm -rf "$settings_dir"
mkdir -p "$settings_dir"
cp "$work/old" "$settings"
start_kvip "$work/reference.log"
wait_ready
# Start-up is over once the file has stayed the same for a second (the window settles late).
last= unchanged=0
for ((poll = 0; poll < 600 && unchanged < 20; poll++)); do
  now=$(cksum <"$settings")
  [ "$now" = "$last" ] && unchanged=$((unchanged + 1)) || unchanged=0
  last=$now
  sleep 0.05
done
grep -q '"initialized"' "$settings" || fail "the first run wrote nothing"
stop_kvip
cp "$settings" "$work/new"
rm -rf "$XDG_CONFIG_HOME/autostart"

rounds=${KVIP_FAULT_ROUNDS:-40}
seen_old=0 seen_new=0
for ((round = 0; round < rounds; round++)); do
  rm -rf "$settings_dir" "$XDG_CONFIG_HOME/autostart"
  mkdir -p "$settings_dir"
  cp "$work/old" "$settings"
  start_kvip "$work/round.log"
  # Spread the kills over the start-up, in which the write happens: 0 to 600 ms after the
  # process began, the later rounds after start-up has finished.
  sleep "0.$(printf '%03d' $((round * 600 / rounds)))"
  kill -9 "$kvip_pid" 2>/dev/null
  wait "$script_pid" 2>/dev/null
  script_pid=
  if ! holdsOldOrNew; then
    cp "$settings" "$work/torn"
    fail "round $round: not the old or the new values: $(head -c 400 "$work/torn")"
  fi
  if cmp -s "$settings" "$work/old"; then
    seen_old=$((seen_old + 1))
  else
    seen_new=$((seen_new + 1))
  fi
done
echo "killed $rounds times: old values $seen_old times, new values $seen_new times"

# What a killed writer leaves behind (its temporary file) does not trouble the next start.
start_kvip "$work/after.log"
wait_ready
[ "$(log_lines "indstillingsfilen")" -eq 0 ] || fail "the last file was not readable"
compgen -G "$settings.corrupt-*" >/dev/null && fail "a file was moved aside"
stop_kvip
echo "never torn"
