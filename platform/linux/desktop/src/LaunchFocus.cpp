/*
 * Keeps a list of pending launches and goes through it whenever _NET_CLIENT_LIST changes.
 * launched() notes the active window and the windows that already exist; clientsChanged() drops
 * expired launches and lets settle() match new windows to the rest. A launch leaves the list at
 * its first matching window, whether or not that window had to be activated.
 */
#include "LaunchFocus.hpp"

#include <algorithm>

namespace kvip {

LaunchFocus::LaunchFocus(EwmhWindows& windows, WindowOwnership& ownership, Activate activate)
    : windows_(windows), ownership_(ownership), activate_(std::move(activate)),
      watch_(windows.connection(), "_NET_CLIENT_LIST", [this] { clientsChanged(); }) {}

void LaunchFocus::launched(const std::string& id, std::uint32_t inputTime) {
    launches_.push_back(Launch{id, inputTime, windows_.activeWindow(), windows_.clientList(),
                               std::chrono::steady_clock::now() + timeLimit});
}

void LaunchFocus::clientsChanged() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(launches_, [&](const Launch& launch) { return launch.deadline < now; });
    if (launches_.empty())
        return;
    // One fetch of the window facts serves all pending launches.
    const std::vector<WindowFacts> clients = windows_.facts(windows_.clientList());
    std::erase_if(launches_, [&](const Launch& launch) { return settle(launch, clients); });
}

bool LaunchFocus::settle(const Launch& launch, const std::vector<WindowFacts>& clients) {
    for (const WindowFacts& facts : clients) {
        // A window listed before the launch cannot settle it, even when it belongs to the same
        // application.
        if (std::find(launch.earlierWindows.begin(), launch.earlierWindows.end(), facts.window) !=
                launch.earlierWindows.end() ||
            !windows_.isRegular(facts) || !ownership_.couldBelongTo(facts, launch.id))
            continue;
        const xcb_window_t active = windows_.activeWindow();
        if (active != facts.window && active == launch.activeBefore)
            activate_(facts, launch.inputTime);
        return true;
    }
    return false;
}

} // namespace kvip
