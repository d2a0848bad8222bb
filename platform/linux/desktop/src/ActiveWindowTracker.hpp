#pragma once

#include "EwmhWindows.hpp"
#include "RootPropertyWatch.hpp"

namespace kvip {

// The window manager's active window, followed through PropertyNotify on the root. Window
// managers write 0 for a moment between two windows (about 1 ms under openbox); that 0 is
// ignored, so the answer is the last window that was active.
class ActiveWindowTracker {
public:
    // `onChange` runs at once for every change of the property, inside the event's delivery
    // (so before any later event); it must make no round trip.
    ActiveWindowTracker(EwmhWindows& windows, std::function<void()> onChange);

    // Reads the property now (a change may still wait in the event queue).
    xcb_window_t activeWindow();

private:
    void update();

    EwmhWindows& windows_;
    xcb_window_t last_ = XCB_WINDOW_NONE;
    RootPropertyWatch watch_;
};

} // namespace kvip
