#!/usr/bin/env bash
# Runs one command on a private headless KWin under Wayland, with KWin's permission checks on,
# and stops exactly what it started: a session bus of its own and kwin_wayland, in temporary HOME
# and XDG folders. (This folder's own until the shared KWin fixture takes its place.)
#
#   kwin-session.sh [--grant EXECUTABLE]... [--outputs N] -- command [args...]
#     --grant EXE  an application desktop entry whose Exec is EXE's canonical path, listing the
#                  restricted interfaces the tests need (keystate, plasma window management,
#                  fake input): KWin offers them to that executable only
#     --outputs N  N virtual outputs of 1280x800 side by side (default 1)
# The keyboard layout is Danish (the right Alt key is AltGr). The command
# runs with WAYLAND_DISPLAY, the session bus, QT_QPA_PLATFORM=wayland and KVIP_KWIN_PID set; its
# exit status is the script's.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../fixture/session-common.sh"
granted=()
outputs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --grant) granted+=("$2"); shift ;;
    --outputs) outputs=$2; shift ;;
    --) shift; break ;;
    *) echo "kwin-session: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "kwin-session: no command" >&2; exit 2; }

session=$(mktemp -d /tmp/kvip-kwin.XXXXXX)
pids=()
cleanup() {
  stop_pids "${pids[@]}"
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "kwin-session: $1" >&2
  [ -f "$session/kwin.log" ] && tail -n 40 "$session/kwin.log" >&2
  exit 1
}

private_home
private_runtime
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY KWIN_WAYLAND_NO_PERMISSION_CHECKS
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
# Without plasma-integration, Qt's "kde" platform theme brings KWin down.
export QT_QPA_PLATFORMTHEME=generic

# KWin finds a client's desktop entry through KService, which indexes only what an XDG
# applications menu includes.
mkdir -p "$XDG_CONFIG_HOME/menus"
cat >"$XDG_CONFIG_HOME/menus/applications.menu" <<'MENU'
<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"
 "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>
MENU
n=0
for exe in "${granted[@]}"; do
  n=$((n + 1))
  cat >"$XDG_DATA_HOME/applications/kvip-test-grant-$n.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kvip AI test $n
Exec=$(readlink -f "$exe")
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_keystate,org_kde_plasma_window_management,org_kde_kwin_fake_input
ENTRY
done
printf '[Layout]\nLayoutList=dk\nUse=true\n' >"$XDG_CONFIG_HOME/kxkbrc"

dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
  --print-address=1 >"$session/bus.address" 2>"$session/bus.log" &
pids+=($!)
wait_for 20 test -s "$session/bus.address" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session/bus.address")

socket=kvip-kwin-$$
kwin_wayland --virtual --width 1280 --height 800 --output-count "$outputs" --socket "$socket" \
  --no-lockscreen \
  --no-global-shortcuts >"$session/kwin.log" 2>&1 &
kwin_pid=$!
pids+=($kwin_pid)
kwin_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.KWin | grep -q 'boolean true'
}
wait_for 60 test -S "$XDG_RUNTIME_DIR/$socket" || fail "no Wayland socket"
wait_for 60 kwin_up || fail "KWin took no bus name"

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland KVIP_KWIN_PID=$kwin_pid
"$@"
status=$?
[ $status -eq 0 ] || tail -n 40 "$session/kwin.log" >&2
exit $status
