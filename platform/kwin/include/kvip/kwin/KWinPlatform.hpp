#pragma once

// The KDE Plasma backend for Wayland sessions with KWin: the pointer, the window in front, the
// running windows and raising them through the program's KWin script (loaded by the program
// itself over KWin's scripting interface); the held modifiers, activation tokens and the glow
// through the program's own Wayland connection; installed applications and launching through
// GIO, as on every Linux desktop.

#include "kvip/linux/SessionEnvironment.hpp"
#include "kvip/platform/Platform.hpp"

#include <memory>
#include <string>

namespace kvip {

// Makes the platform on the main thread after the QGuiApplication; none, with the reason in
// `error`, without a Wayland connection.
std::unique_ptr<Platform> makeKWinPlatform(std::string* error);

// The KDE Plasma backend: Wayland sessions of KWin (kwinSession(), with the other backends'
// detection in kvip/linux/SessionEnvironment.hpp).
inline constexpr Backend kwinBackend{"kwin", &kwinSession, &makeKWinPlatform};

} // namespace kvip
