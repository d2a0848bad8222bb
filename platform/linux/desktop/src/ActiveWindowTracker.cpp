/*
 * Remembers the last non-zero active window, read at construction, on each property change and on
 * each query, so callers get XCB_WINDOW_NONE only until one has been seen.
 */
#include "ActiveWindowTracker.hpp"

namespace kvip {

ActiveWindowTracker::ActiveWindowTracker(EwmhWindows& windows, std::function<void()> onChange)
    : windows_(windows),
      watch_(
          windows.connection(), "_NET_ACTIVE_WINDOW", [this] { update(); }, std::move(onChange)) {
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
