#pragma once

// What every Linux backend reads of, and sets in, the session's environment.

#include <functional>
#include <string>

namespace kvip {

// Prepares the process environment for GLib and QtDBus. Call first in main(), before any GLib,
// GIO or Qt call, because GLib reads these variables once:
// - adds the Flatpak and Snap export folders to XDG_DATA_DIRS when they exist and are missing,
//   so their applications can be found;
// - when DBUS_SESSION_BUS_ADDRESS is unset, points it at $XDG_RUNTIME_DIR/bus when that socket
//   exists, else sets it to "disabled:", so neither GDBus nor QtDBus auto-launches a session
//   bus of its own (a stray daemon that would outlive the program).
void initializeLinuxBackend();

// Whether the desktop session is a Wayland one: XDG_SESSION_TYPE says so, or, where it is not
// set, WAYLAND_DISPLAY names a compositor.
bool waylandSession();

// The desktops the backends tell apart.
enum class DesktopSession {
    x11,          // any session that is not a Wayland one: the X display serves it
    gnome,        // GNOME Shell under Wayland
    kwin,         // KDE Plasma's KWin under Wayland
    otherWayland, // sway, Hyprland …: no backend sees its windows
};

// What the choice is made from: XDG_SESSION_TYPE, WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP and
// whether a bus name has an owner on the session bus (asked only when the variables leave it
// open).
struct SessionFacts {
    std::string sessionType;
    std::string waylandDisplay;
    std::string currentDesktop;
    std::function<bool(const std::string& busName)> ownedOnBus;
};

// The desktop of these facts: on Wayland, KWin when XDG_CURRENT_DESKTOP lists KDE, GNOME Shell
// when it lists GNOME, else whichever of org.kde.KWin and org.gnome.Shell is on the bus.
DesktopSession desktopSessionOf(const SessionFacts& facts);

// The desktop this process runs in: the environment, and the session bus when needed.
DesktopSession desktopSession();

// Each backend's detection, as the backend list asks it.
bool x11Session();
bool gnomeSession();
bool kwinSession();

} // namespace kvip
