#!/usr/bin/env bash
# Runs a command in a root of the other supported Debian release (on Debian 12 "bookworm" a
# Debian 13 "trixie" root, on Debian 13 a Debian 12 root), with this source tree at /src and a
# build folder of the root's own at /src/build, as Debian's package builders do.
#   scripts/debian-root.sh [--codename] [--] [COMMAND [ARGS...]]   (default COMMAND: bash)
#     --codename   print the other release's codename and stop
# The root is made with debootstrap (minbase) from the mirror this machine's apt already uses,
# its packages installed by scripts/bootstrap.sh run inside it, and kept between runs in
# $KVIP_ROOT_CACHE (default /var/cache/kvip-ai-roots) as <codename>/. It is made anew when older
# than 7 days or when bootstrap's package list for that release changed. Making one takes a few
# GB ($KVIP_ROOT_MIN_FREE_GB, default 8, must be free first).
# The command runs in a mount namespace of this script's own, after bind mounts of /proc /sys
# /dev /dev/pts /dev/shm and the source: every mount is undone when the command ends, fails or
# the script is stopped by a signal, and none is ever visible outside the namespace (so even a
# run killed outright leaves nothing mounted). Needs root. Never run inside such a root.
# Passed into the root: CI, CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL, KVIP_* variables.
set -euo pipefail

marker=/etc/kvip-ai-root
fail() {
  echo "debian-root: $*" >&2
  exit 1
}

host_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$host_codename" in
  bookworm) codename=trixie ;;
  trixie) codename=bookworm ;;
  *) fail "this machine runs Debian '${host_codename:-unknown}': bookworm or trixie expected" ;;
esac
if [ "${1:-}" = --codename ]; then
  echo "$codename"
  exit 0
fi
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || set -- bash

[ -e "$marker" ] && fail "already inside a root made by this script ($(cat "$marker")): no root inside a root"
[ "$(id -u)" -eq 0 ] || fail "making and entering a root needs root (debootstrap, mount, chroot)"

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=${KVIP_ROOT_CACHE:-/var/cache/kvip-ai-roots}
root=$cache/$codename
mkdir -p "$cache"

# Everything below runs in a private mount namespace: its mounts die with it.
if [ "${KVIP_ROOT_NAMESPACE:-}" != "$$" ]; then
  exec env KVIP_ROOT_NAMESPACE=$$ unshare --mount --propagation private -- "$0" -- "$@"
fi
unset KVIP_ROOT_NAMESPACE

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}" ||
      echo "debian-root: could not unmount ${mounted[i]}" >&2
  done
  mounted=()
}
child=
namespace=$(readlink /proc/$$/ns/mnt)
stop_leftovers() { # what still runs in this run's namespace was started by it: stopped by PID
  local p pids=()
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" != $$ ] && [ "$(readlink "$p/ns/mnt" 2>/dev/null)" = "$namespace" ] &&
      pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] && return 0
  echo "debian-root: stopping what still runs in the root: ${pids[*]}" >&2
  kill -TERM "${pids[@]}" 2>/dev/null || true
}
stop() { # stop STATUS: on a signal, the command is stopped and the mounts undone
  [ -z "$child" ] || kill -TERM "$child" 2>/dev/null || true
  [ -z "$child" ] || wait "$child" 2>/dev/null || true
  child=
  exit "$1"
}
trap 'stop_leftovers; unmount_all' EXIT
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP

bind() { # bind SOURCE TARGET: a bind mount undone at the end
  mkdir -p "$2"
  mount --bind "$1" "$2"
  mounted+=("$2")
}
mount_system() { # mount_system ROOT: the root's folder as a mount point (a mount namespace
  # made inside needs "/" to be one) and the system folders in it
  bind "$1" "$1"
  bind /proc "$1/proc"
  bind /sys "$1/sys"
  bind /dev "$1/dev"
  bind /dev/pts "$1/dev/pts"
  bind /dev/shm "$1/dev/shm"
}
enter() { # enter ROOT COMMAND...: the command in the mounted root, then every mount undone
  local dir=$1 name
  shift
  local environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    LANG=C.UTF-8 TERM="${TERM:-dumb}")
  for name in CI CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL ${!KVIP_*}; do
    [ -n "${!name+set}" ] && environment+=("$name=${!name}")
  done
  local status=0
  # In the background, so that a signal reaches this script's traps while the command runs.
  chroot "$dir" /usr/bin/env -i "${environment[@]}" "$@" <&0 &
  child=$!
  wait "$child" || status=$?
  child=
  unmount_all
  return "$status"
}

# The mirror and security archive of the apt source whose suites name this machine's release,
# in either of apt's forms: one-line "deb [options] URI SUITE COMPONENTS…" (.list) or deb822
# stanzas with Types/URIs/Suites fields (.sources).
apt_sources() {
  local files=() f
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  # Prints "URI SUITE" for each deb source.
  for f in "${files[@]}"; do
    case "$f" in
      *.sources)
        awk '
          function flush(  n, u, s, i, j) {
            if (types ~ /(^| )deb( |$)/ && enabled != "no") {
              n = split(uris, u, " "); split(suites, s, " ")
              for (i = 1; i <= n; i++) for (j in s) print u[i], s[j]
            }
            types = uris = suites = enabled = ""
          }
          /^[ \t]*#/ { next }
          /^[ \t]*$/ { flush(); next }
          tolower($1) == "types:" { $1 = ""; types = $0 " " }
          tolower($1) == "uris:" { $1 = ""; uris = $0 }
          tolower($1) == "suites:" { $1 = ""; suites = $0 }
          tolower($1) == "enabled:" { enabled = tolower($2) }
          END { flush() }' "$f"
        ;;
      *)
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && NF >= 3 { print $2, $3 }'
        ;;
    esac
  done
}
mirror_for() { # mirror_for SUITE: the URI listing exactly that suite
  apt_sources | awk -v suite="$1" '$2 == suite { print $1; exit }'
}

# Bootstrap's package list for the root's release: the root is made anew when it changes.
wanted_hash=$(bash "$source_dir/scripts/bootstrap.sh" --list "$codename" | sort | sha256sum | cut -d' ' -f1)
stamp=$root/var/lib/kvip-ai-root.stamp
root_is_current() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted_hash" ] &&
    [ -n "$(find "$stamp" -mtime -7)" ]
}

make_root() {
  local mirror security new=$cache/$codename.new need=${KVIP_ROOT_MIN_FREE_GB:-8} free
  mirror=$(mirror_for "$host_codename")
  [ -n "$mirror" ] || fail "no apt source of this machine lists the suite '$host_codename'; cannot pick a mirror"
  security=$(mirror_for "$host_codename-security")
  free=$(df --output=avail -B1G "$cache" | tail -n 1 | tr -d ' ')
  [ "$free" -ge "$need" ] ||
    fail "making a $codename root needs ${need} GB free in $cache; only ${free} GB are (set KVIP_ROOT_CACHE to another folder)"
  echo "debian-root: making a Debian $codename root in $root (mirror of the suite $host_codename)" >&2
  rm -rf "$new"
  debootstrap --variant=minbase "$codename" "$new" "$mirror" >"$cache/$codename.log" 2>&1 ||
    { tail -n 30 "$cache/$codename.log" >&2; fail "debootstrap failed (log: $cache/$codename.log)"; }
  {
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    [ -z "$security" ] || echo "deb $security $codename-security main"
  } >"$new/etc/apt/sources.list"
  # Packages' maintainer scripts start no services in the root.
  printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
  chmod +x "$new/usr/sbin/policy-rc.d"
  echo "$codename root made by scripts/debian-root.sh" >"$new$marker"
  cp "$source_dir/scripts/bootstrap.sh" "$new/tmp/bootstrap.sh"
  mount_system "$new"
  enter "$new" bash /tmp/bootstrap.sh >>"$cache/$codename.log" 2>&1 ||
    { tail -n 30 "$cache/$codename.log" >&2; fail "installing the packages failed (log: $cache/$codename.log)"; }
  rm -f "$new/tmp/bootstrap.sh"
  mount_system "$new"
  enter "$new" apt-get clean
  echo "$wanted_hash" >"$new${stamp#"$root"}"
  rm -rf "$root"
  mv "$new" "$root"
  echo "debian-root: $root is ready" >&2
}

# One run makes the root while the others wait; runs inside it share it.
exec 9>"$cache/$codename.lock"
flock --shared 9
if ! root_is_current; then
  flock --exclusive 9
  root_is_current || make_root
  flock --shared 9
fi

# The source at /src, and over its build folder one of the root's own for this clone (a few GB;
# those of clones that are gone, as CI's are after its run, are removed).
builds=$root/var/cache/kvip-builds
build=$builds/$(echo "$source_dir" | sha256sum | cut -c1-16)
for old in "$builds"/*/; do
  [ -f "$old/source" ] && [ ! -d "$(cat "$old/source")" ] && rm -rf "$old"
done
mkdir -p "$build" "$source_dir/build"
echo "$source_dir" >"$build/source"
mount_system "$root"
bind "$source_dir" "$root/src"
bind "$build" "$root/src/build"
enter "$root" bash -c 'cd /src && exec "$@"' bash "$@"
