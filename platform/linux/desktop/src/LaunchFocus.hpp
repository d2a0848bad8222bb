#pragma once

#include "EwmhWindows.hpp"
#include "RootPropertyWatch.hpp"
#include "WindowOwnership.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kvip {

// Some window managers (fvwm by default) map a new window without giving it the focus, so an
// application launched by a shake would open behind the window the user shook over. When the
// first window of a launched application maps within a few seconds of the launch and is not
// active, it is activated once, with the time of the shake's input, and only while the active
// window is still the one the shake was made over: a user who has moved on keeps the focus.
class LaunchFocus {
public:
    // Asks the window manager to activate a window on the user's behalf, dated `time`.
    using Activate = std::function<void(const WindowFacts& window, std::uint32_t time)>;
    static constexpr std::chrono::seconds timeLimit{10};

    LaunchFocus(EwmhWindows& windows, WindowOwnership& ownership, Activate activate);

    // Follows the launch of `id` that input at server time `inputTime` asked for, now.
    void launched(const std::string& id, std::uint32_t inputTime);

private:
    struct Launch {
        std::string id;
        std::uint32_t inputTime;
        xcb_window_t activeBefore; // the active window when it was launched
        std::vector<xcb_window_t> earlierWindows;
        std::chrono::steady_clock::time_point deadline;
    };
    // On each change of the managed windows: the launches whose window has appeared.
    void clientsChanged();
    // Whether the launch is over: its window has appeared (and was activated if it had to be).
    bool settle(const Launch& launch, const std::vector<WindowFacts>& clients);

    EwmhWindows& windows_;
    WindowOwnership& ownership_;
    Activate activate_;
    std::vector<Launch> launches_;
    RootPropertyWatch watch_;
};

} // namespace kvip
