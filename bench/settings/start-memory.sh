#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the real kvip-ai over a whole start on each large settings file
# of tests/faults/settings-files.sh (reading it, and writing it back, as every start does), above
# the same start on an everyday file; then a second start on what the first one wrote.
#   bench/settings/start-memory.sh [KVIP_AI]   (default build/release/app/kvip-ai, built when missing)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${KVIP_IN_SESSION:-}" ]; then
  kvip=${1:-$root/build/release/app/kvip-ai}
  if [ $# -eq 0 ]; then
    [ -d "$root/build/release" ] || (cd "$root" && cmake --preset release >/dev/null)
    cmake --build "$root/build/release" --target kvip-ai >/dev/null || exit 1
  fi
  KVIP_IN_SESSION=1 exec "$root/tests/fixture/desktop-session.sh" -- "$0" "$(realpath "$kvip")"
fi
kvip=$1
source "$root/tests/faults/faults-lib.sh"
source "$root/tests/faults/settings-files.sh"

# Peak resident size of the running copy in kB, once the file that start-up writes is there.
peak_after_save() {
  local before=$1
  wait_until 300 sh -c "[ \"\$(stat -c %i '$settings' 2>/dev/null)\" != '$before' ]" ||
    fail "the start wrote no settings file"
  awk '/^VmHWM:/ { print $2 }' "/proc/$kvip_pid/status"
}

start_and_measure() {
  local inode
  inode=$(stat -c %i "$settings")
  start_kvip "$work/kvip.log"
  wait_ready
  peak_after_save "$inode"
  stop_kvip
}

printf '%-8s %10s %12s %12s %7s %12s %12s %s\n' shape "file MiB" "peak MiB" "above MiB" ratio \
  "written MiB" "again MiB" "second start"
baseline=
for shape in small keys strings empties exact; do
  rm -rf "$settings_dir" "$XDG_CONFIG_HOME/autostart"
  mkdir -p "$settings_dir"
  make_settings_file "$shape" "$settings"
  size=$(stat -c %s "$settings")
  first=$(start_and_measure)
  written=$(stat -c %s "$settings")
  second=$(start_and_measure)
  asides=$(find "$settings_dir" -name 'settings.json.corrupt-*' | wc -l)
  verdict="read back"
  [ "$asides" -eq 0 ] || verdict="moved aside"
  [ -n "$baseline" ] || baseline=$first
  awk -v shape="$shape" -v size="$size" -v first="$first" -v base="$baseline" \
    -v written="$written" -v second="$second" -v verdict="$verdict" 'BEGIN {
      above = (first - base) * 1024
      printf "%-8s %10.1f %12.1f %12.1f %6.1fx %12.1f %12.1f %s\n", shape, size / 1048576,
        first / 1024, above / 1048576, above / size, written / 1048576, second / 1024, verdict
    }'
done
