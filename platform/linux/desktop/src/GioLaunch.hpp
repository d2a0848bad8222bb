#pragma once

#include "DesktopEntry.hpp"
#include "kvip/platform/Workspace.hpp"

#include <functional>

namespace kvip {

// Launches a desktop entry through GIO, which spawns it later on the main context with the
// environment and startup ID of `context`. `spawned(pid)` runs when GIO reports the process it
// started (not for an entry that D-Bus activates); `completion` runs once, when GIO is done,
// with `application` or GIO's error. A launch can succeed and still show no window (a
// single-instance program hands over and exits, a program fails after start): the completion
// reports what GIO knows, no more.
void launchEntry(const DesktopEntry& entry, RunningApplication application,
                 glib::Shared<GAppLaunchContext> context, std::function<void(int pid)> spawned,
                 OpenCompletion completion);

} // namespace kvip
