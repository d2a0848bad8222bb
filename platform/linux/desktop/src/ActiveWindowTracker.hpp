#pragma once

#include "EwmhWindows.hpp"

#include <QObject>

namespace kvip {

// The window manager's active window, followed through PropertyNotify on the root. Window
// managers write 0 for a moment between two windows (about 1 ms under openbox); that 0 is
// ignored, so the answer is the last window that was active.
class ActiveWindowTracker {
public:
    explicit ActiveWindowTracker(EwmhWindows& windows);
    ~ActiveWindowTracker();
    ActiveWindowTracker(const ActiveWindowTracker&) = delete;
    ActiveWindowTracker& operator=(const ActiveWindowTracker&) = delete;

    // Reads the property now (a change may still wait in the event queue).
    xcb_window_t activeWindow();

private:
    void update();

    EwmhWindows& windows_;
    QObject context_; // bounds the deferred reads to this tracker's life
    int handler_ = 0;
    bool readPending_ = false;
    xcb_window_t last_ = XCB_WINDOW_NONE;
};

} // namespace kvip
