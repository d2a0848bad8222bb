#include "ActiveWindowTracker.hpp"

namespace kvip {

ActiveWindowTracker::ActiveWindowTracker(EwmhWindows& windows)
    : windows_(windows), watch_(windows.connection(), "_NET_ACTIVE_WINDOW", [this] { update(); }) {
    update();
}

void ActiveWindowTracker::update() {
    if (const xcb_window_t window = windows_.activeWindow(); window != XCB_WINDOW_NONE)
        last_ = window;
}

xcb_window_t ActiveWindowTracker::activeWindow() {
    update();
    return last_;
}

} // namespace kvip
