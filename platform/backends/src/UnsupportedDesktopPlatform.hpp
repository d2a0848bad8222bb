#pragma once

#include "kvip/platform/Platform.hpp"

#include <memory>
#include <string>

namespace kvip {

// The platform of a Wayland desktop that no backend serves (sway, Hyprland …, or KDE Plasma in a
// build without its backend). Such a compositor shows no client the pointer outside its own
// windows nor the other applications' windows, and the X11 backend over Xwayland would see only
// Xwayland's few windows (and no display where Xwayland is off): a shake could be recognised
// over some windows and not others. So nothing is recognised at all, and the program says so:
// no pointer events, no application in front or running, no glow, no held keys. What works on
// any desktop stays: the installed applications and their icons (GIO), start at login, the
// log, and the tray icon where a StatusNotifierItem host runs.
std::unique_ptr<Platform> makeUnsupportedDesktopPlatform(std::string* error);

// Every session the other backends leave, so the last in the list.
inline constexpr Backend unsupportedDesktopBackend{"unsupported", [] { return true; },
                                                   &makeUnsupportedDesktopPlatform};

} // namespace kvip
