# Shared by the fault scripts, which each run the installed-style kvip-ai binary as a user would.
# Sourced with the binary's path in $kvip; inside the desktop fixture unless a script says not.

settings_dir=$XDG_CONFIG_HOME/kvip-ai
settings=$settings_dir/settings.json
socket=$XDG_RUNTIME_DIR/kvip-ai.socket
work=$(mktemp -d)
trap 'stop_plain; stop_kvip; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "${kvip_log:-}" ] && [ -f "$kvip_log" ] && { echo "--- kvip-ai output:" >&2; cat "$kvip_log" >&2; }
  exit 1
}

# wait_until SECONDS COMMAND...: polls until the command succeeds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# start_kvip LOG: starts kvip-ai on a pseudo-terminal, as a user starting it from one sees its
# lines. Sets kvip_pid.
start_kvip() {
  kvip_log=$1
  rm -f "$socket"
  script -qfec "exec '$kvip'" "$kvip_log" </dev/null >/dev/null 2>&1 &
  script_pid=$!
  wait_until 10 pgrep -P "$script_pid" || fail "kvip-ai did not start"
  kvip_pid=$(pgrep -P "$script_pid")
}

# start_plain LOG [ENV-ARGUMENTS…]: starts kvip-ai with no terminal, as the desktop does, its
# output in LOG, under env(1) with these options and assignments. Sets kvip_pid.
start_plain() {
  kvip_log=$1
  shift
  env "$@" "$kvip" </dev/null >"$kvip_log" 2>&1 &
  kvip_pid=$!
}

stop_plain() {
  [ -n "${kvip_pid:-}" ] && [ -z "${script_pid:-}" ] || return 0
  kill -9 "$kvip_pid" 2>/dev/null
  wait "$kvip_pid" 2>/dev/null
  kvip_pid=
}

# Start-up has finished once the single-instance socket is there: wait_ready [SECONDS] (30).
wait_ready() {
  wait_until "${1:-30}" test -S "$socket" || fail "kvip-ai did not finish starting"
  kill -0 "$kvip_pid" 2>/dev/null || fail "kvip-ai ended during start-up"
}

stop_kvip() {
  if [ -n "${script_pid:-}" ]; then
    kill -9 "${kvip_pid:-}" 2>/dev/null
    wait "$script_pid" 2>/dev/null
    script_pid=
  fi
  # The lock lives in this session's runtime folder, so whoever still holds it is a copy this
  # script started (seen once on a loaded machine): end it too, or the next start hands over.
  local holders
  holders=$(fuser "$XDG_RUNTIME_DIR/kvip-ai.lock" 2>/dev/null) || true
  if [ -n "$holders" ]; then
    echo "note: a copy still held the lock after kill -9: $(ps -o pid=,ppid=,stat=,args= -p $holders)" >&2
    kill -9 $holders 2>/dev/null
    wait_until 10 sh -c "! fuser '$XDG_RUNTIME_DIR/kvip-ai.lock'"
  fi
}

# The number of lines of the program's output that match a pattern.
log_lines() {
  grep -c -- "$1" "$kvip_log" || true
}
