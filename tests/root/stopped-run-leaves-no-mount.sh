#!/usr/bin/env bash
# A run of scripts/debian-root.sh stopped half-way leaves nothing mounted and nothing running:
# stopped by SIGTERM to the script alone (its trap stops the command), by SIGINT to its whole
# process group (Ctrl-C) and by SIGKILL to the whole group (a time limit). Needs root rights and
# makes the root first if there is none.
#   tests/root/stopped-run-leaves-no-mount.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=${KVIP_ROOT_CACHE:-/var/cache/kvip-ai-roots}/$(scripts/debian-root.sh --codename)
scripts/debian-root.sh true # made or refreshed here, so that each run below starts at once
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
mounts_under_root() { # mounts_under_root MOUNTINFO
  awk -v root="$root/" 'index($5 "/", root) == 1 { print $5 }' "$1"
}
processes_in() { # processes_in NAMESPACE: the processes in that mount namespace (the run's)
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/ns/mnt" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
  done
  return 0
}

stop_half_way() { # stop_half_way SIGNAL script|group
  local signal=$1 whom=$2 run command=
  # A session of its own, to signal as a group; with SIGINT not ignored, as it is in a terminal
  # (a job started with & inherits it ignored, and an ignored signal cannot be trapped).
  setsid env --default-signal=INT scripts/debian-root.sh sleep 300 &
  run=$!
  for _ in $(seq 300); do
    command=$(pgrep -P "$run" -x sleep || true)
    [ -n "$command" ] && break
    sleep 0.1
  done
  [ -n "$command" ] || { fail "$signal: the command never started in the root"; kill -KILL -- "-$run"; return; }
  local inside namespace
  namespace=$(readlink "/proc/$command/ns/mnt")
  # The script's own view (the chrooted command sees the paths from inside the root).
  inside=$(mounts_under_root "/proc/$run/mountinfo" | wc -l)
  [ "$inside" -ge 7 ] || fail "$signal: the run should see /proc /sys /dev /dev/pts /dev/shm /src /src/build mounted, saw $inside"
  [ -z "$(mounts_under_root /proc/self/mountinfo)" ] || fail "$signal: the run's mounts are visible outside it"
  if [ "$whom" = script ]; then kill -s "$signal" "$run"; else kill -s "$signal" -- "-$run"; fi
  wait "$run" 2>/dev/null || true
  for _ in $(seq 100); do
    [ -z "$(processes_in "$namespace")" ] && break
    sleep 0.1
  done
  local left
  left=$(processes_in "$namespace")
  [ -z "$left" ] || { fail "$signal: still running in the root: $left"; kill -KILL $left; }
  left=$(mounts_under_root /proc/self/mountinfo)
  [ -z "$left" ] || fail "$signal: left mounted: $left"
  echo "stopped by SIG$signal to the $whom: $( [ -z "$left" ] && echo 'nothing left mounted or running')"
}

stop_half_way TERM script
stop_half_way INT group
stop_half_way KILL group
[ "$failures" -eq 0 ]
