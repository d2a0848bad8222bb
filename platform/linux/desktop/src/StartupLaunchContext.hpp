#pragma once

#include <cstdint>
#include <functional>
#include <gio/gio.h>

namespace kvip {

// A launch context that gives each launch a startup-notification ID carrying the server time
// of the user's input (…_TIME<ms>), as toolkits do. The launched program puts that time on
// its first window, so the window manager's focus-stealing prevention lets it come to the
// front. GIO passes the ID (as DESKTOP_STARTUP_ID) to entries with StartupNotify=true.
// `inputTime` is asked once per launch (0: no input seen yet, no time given). Returns a new
// reference.
GAppLaunchContext* newStartupLaunchContext(std::function<std::uint32_t()> inputTime);

} // namespace kvip
