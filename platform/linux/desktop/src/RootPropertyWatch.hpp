#pragma once

#include "kvip/linux/XConnection.hpp"

#include <QObject>
#include <functional>

namespace kvip {

// Calls `onChange` on the main thread after a property of the root window changes (a
// PropertyNotify for it), once per turn of the event loop however many changes came: event
// handlers make no round trips, so the reading is left to the next turn. `onNotice`, when
// given, runs at once for every change, inside the event's delivery; it makes no round trip.
class RootPropertyWatch {
public:
    RootPropertyWatch(x11::XConnection& x, const char* property, std::function<void()> onChange,
                      std::function<void()> onNotice = {});
    ~RootPropertyWatch();
    RootPropertyWatch(const RootPropertyWatch&) = delete;
    RootPropertyWatch& operator=(const RootPropertyWatch&) = delete;

private:
    x11::XConnection& x_;
    std::function<void()> onChange_;
    std::function<void()> onNotice_;
    QObject context_; // bounds the deferred calls to this watch's life
    int handler_ = 0;
    bool callPending_ = false;
};

} // namespace kvip
