#pragma once

// What every Linux backend reads of, and sets in, the session's environment.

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

} // namespace kvip
