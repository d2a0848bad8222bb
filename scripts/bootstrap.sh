#!/usr/bin/env bash
# Installs every build and test dependency that is missing, from Debian's packages, for the
# release this machine runs (Debian 12 "bookworm" or 13 "trixie", read from /etc/os-release).
# Safe to run again: packages already present are left alone.
#   scripts/bootstrap.sh                 install what is missing
#   scripts/bootstrap.sh --list [CODENAME]   print the package list (of this or another release)
set -euo pipefail

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "${1:-}" = --list ] && [ -n "${2:-}" ]; then
  codename=$2
fi

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-19 libclang-rt-19-dev clang-format-19
  # core
  nlohmann-json3-dev libutf8proc-dev libgtest-dev libgmock-dev libbenchmark-dev
  # Qt and the desktop backend
  qt6-base-dev qt6-base-dev-tools libgl-dev libglib2.0-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xkb-dev libxcb-res0-dev libxcb-xtest0-dev libxcb-shape0-dev
  libxkbcommon-dev libxkbcommon-x11-dev libx11-dev libx11-xcb-dev libxtst-dev
  # test fixture: X server, window manager, session bus, input and inspection tools
  xvfb openbox dbus dbus-bin xdotool x11-utils x11-xkb-utils x11-xserver-utils xcompmgr trayer
  # real programs that share one executable, and a window manager that maps without focus
  xterm fvwm
  fonts-dejavu-core adwaita-icon-theme imagemagick openssl procps psmisc jq
  gsettings-desktop-schemas
  # GNOME under Wayland: the headless shell, its extension's script engine, Wayland test clients,
  # Qt's Wayland platform for the program's windows
  gnome-shell xwayland gjs libglib2.0-bin dconf-service dconf-gsettings-backend gtk-4-examples foot
  qt6-wayland
  # packaging checks
  desktop-file-utils appstream dpkg-dev file
  # the other release's stage: a Debian root made by scripts/debian-root.sh
  debootstrap
)
case "$codename" in
  bookworm) ;;
  trixie)
    # gtk4-widget-factory plays media through GStreamer and aborts at start without playbin
    # (Debian 12's GTK 4 recommends nothing of the kind).
    packages+=(gstreamer1.0-plugins-base)
    # KDE Plasma 6 under Wayland (only Debian 13 has it): the headless compositor, the protocols
    # the program binds (keystate 5, window management, fake input for the tests, xdg
    # activation) and LayerShellQt for the glow
    packages+=(kwin-wayland plasma-wayland-protocols wayland-protocols libwayland-dev
      libwayland-bin liblayershellqtinterface-dev qt6-wayland-dev qdbus-qt6)
    ;;
  *)
    echo "bootstrap: Debian release '${codename:-unknown}' is not supported (bookworm or trixie)" >&2
    exit 1
    ;;
esac

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# The JavaScript formatter and linter (scripts/check-format.sh, pinned in tools/js) run on the
# machine's Node.js and npm; Debian's only where there are none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
