#!/usr/bin/env bash
# Nothing left in the way of the single-instance lock and socket stops a start: whatever the
# lock file holds, whatever lies at the socket path, a hostile listener, another user's socket,
# an unusable runtime folder. A second start never waits past its limit, and the lock and the
# socket never go into a shared or the current folder.
#   single-instance.sh KVIP_AI HOSTILE_PEER   (inside the desktop fixture)
set -uo pipefail
kvip=$(realpath "$1") peer=$(realpath "$2")
source "$(dirname "$0")/faults-lib.sh"
lock=$XDG_RUNTIME_DIR/kvip-ai.lock
window='^Kvip AI$'
helpers=()
trap 'stop_helpers; stop_plain; stop_kvip; rm -rf "$work"' EXIT

# serving SOCKET: the primary listens there and still runs.
serving() {
  wait_until 30 "$peer" probe "$1" && kill -0 "$kvip_pid" 2>/dev/null
}
# A helper in the background (killed by PID at the end); its output in $work/helper.out.
helper() {
  "$@" >"$work/helper.out" 2>&1 &
  helpers+=($!)
}
stop_helpers() {
  local pid
  for pid in "${helpers[@]}"; do kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  helpers=()
}
# Holds the lock as a live process that never answers, for `seconds`.
hold_lock() {
  # Waiting for the lock: the check below takes it for a moment while it looks.
  helper sh -c 'exec 9>>"$1" && flock 9 && exec sleep "$2"' hold "$lock" "${1:-600}"
  wait_until 10 sh -c "! flock -n '$lock' true" || fail "the lock could not be taken for the test"
}
settled_settings() { # a user who is past the first start: no window opens by itself
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
  printf '%s' '{"version": 1, "values": {"initialized": {"bool": true}}}' >"$settings"
}
window_shown() {
  xdotool search --onlyvisible --name "$window" >/dev/null 2>&1
}
second_start_shows_the_window() { # CASE [VAR=VALUE…]
  local case=$1
  shift
  window_shown && fail "$case: the settings window was open before the second start"
  env "$@" timeout 20 "$kvip" </dev/null >"$work/second.log" 2>&1 ||
    fail "$case: a second start was not answered: $(cat "$work/second.log")"
  wait_until 20 window_shown || fail "$case: the second start did not show the settings window"
}

echo "== whatever the lock file holds, a start becomes the first copy"
for content in empty garbage another-host a-live-process-here; do
  settled_settings
  case $content in
    empty) : >"$lock" ;;
    garbage) head -c 300 /dev/urandom >"$lock" ;;
    another-host) printf '4242\nkvip-ai\nsome-other-machine\n' >"$lock" ;;
    a-live-process-here) printf '1\nkvip-ai\n%s\n' "$(hostname)" >"$lock" ;;
  esac
  start_plain "$work/lock-$content.log"
  serving "$socket" || fail "lock file ($content): no first copy"
  stop_plain
done

echo "== whatever lies at the socket path, the first copy serves"
for leftover in folder dangling-link stale-socket; do
  settled_settings
  rm -rf "$socket"
  case $leftover in
    folder) mkdir "$socket" ;;
    dangling-link) ln -s "$work/nowhere/kvip-ai.socket" "$socket" ;;
    stale-socket)
      helper "$peer" drip "$socket"
      wait_until 10 grep -q ready "$work/helper.out" || fail "no stale socket"
      stop_helpers
      ;;
  esac
  start_plain "$work/socket-$leftover.log"
  serving "$socket" || fail "$leftover at the socket path: not served"
  second_start_shows_the_window "$leftover at the socket path"
  stop_plain
done
settled_settings
rm -rf "$socket"
mkdir -p "$socket/inside"
start_plain "$work/socket-full-folder.log"
wait_until 30 grep -q "kan ikke fjernes" "$kvip_log" || fail "a full folder at the socket path: no word"
[ "$(log_lines "$socket kan ikke fjernes; slet den")" -eq 1 ] ||
  fail "a full folder at the socket path: not one line naming it: $(cat "$kvip_log")"
kill -0 "$kvip_pid" 2>/dev/null || fail "a full folder at the socket path ended the program"
stop_plain
rm -rf "$socket"

echo "== a second start gives up on a listener that never ends its answer"
for behaviour in babble drip; do
  hold_lock
  helper "$peer" "$behaviour" "$socket"
  wait_until 10 grep -q ready "$work/helper.out" || fail "$behaviour: the listener did not start"
  timeout 20 "$kvip" </dev/null >"$work/$behaviour.log" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "$behaviour: a second start ended with $status, not 1 within its limit"
  grep -q "Kvip AI kører allerede, men svarer ikke" "$work/$behaviour.log" ||
    fail "$behaviour: $(cat "$work/$behaviour.log")"
  stop_helpers
  rm -f "$socket"
done

echo "== a copy that ends while the next start waits for it hands over"
settled_settings
hold_lock 2
start_plain "$work/handover.log"
serving "$socket" || fail "no first copy after the lock holder ended: $(cat "$kvip_log")"
stop_plain
stop_helpers

echo "== another user's socket is not talked to"
if [ "$(id -u)" -eq 0 ]; then
  hold_lock
  helper "$peer" squat "$socket" 65534
  wait_until 10 grep -q ready "$work/helper.out" || fail "the other user's listener did not start"
  timeout 20 "$kvip" </dev/null >"$work/squat.log" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "another user's socket: a second start ended with $status, not 1"
  grep -q "tilhører en anden bruger" "$work/squat.log" || fail "another user's socket: $(cat "$work/squat.log")"
  grep -q received "$work/helper.out" && fail "another user's socket was sent the request"
  stop_helpers
  rm -f "$socket"
else
  echo "skip: making a socket of another user needs root"
fi

echo "== without XDG_RUNTIME_DIR, a private folder of the user's own, or none"
shared=$work/tmp
mkdir -m 1777 "$shared"
mkdir "$work/cwd"
own=$shared/kvip-ai-$(id -u)
settled_settings
start_plain "$work/fallback.log" -C "$work/cwd" -u XDG_RUNTIME_DIR TMPDIR="$shared"
serving "$own/kvip-ai.socket" || fail "no first copy in the fallback folder: $(cat "$kvip_log")"
[ "$(stat -c %a "$own")" = 700 ] || fail "the fallback folder has mode $(stat -c %a "$own")"
second_start_shows_the_window "the fallback folder" -u XDG_RUNTIME_DIR TMPDIR="$shared"
stop_plain
# Taken by someone else, or open to others: the folders Kvip AI and Qt would fall back to.
rm -rf "$own"
for folder in "$own" "$shared/runtime-$(id -un)"; do
  mkdir -p "$folder"
  chmod 0755 "$folder"
  [ "$(id -u)" -ne 0 ] || chown 65534 "$folder"
done
for runtime in "-u XDG_RUNTIME_DIR" "XDG_RUNTIME_DIR=$shared"; do
  # shellcheck disable=SC2086 # the option and its argument are two words
  env -C "$work/cwd" $runtime TMPDIR="$shared" timeout 20 "$kvip" </dev/null >"$work/no-folder.log" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "$runtime, no private folder: status $status, not 1"
  grep -q "ingen privat mappe" "$work/no-folder.log" || fail "no private folder: $(cat "$work/no-folder.log")"
  left=$(find "$work/cwd" "$shared" -name 'kvip-ai.*')
  [ -z "$left" ] || fail "$runtime: the lock or the socket went into a shared folder: $left"
done
echo "every leftover, squatter and hostile listener was dealt with"
