#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <wayland-client.h>

namespace kvip::kwin {

// A wl_display connection of the program's own (WAYLAND_DISPLAY), served on the main thread:
// events are read when the socket has data, requests go out as the socket takes them. Lost once
// the compositor has gone or sent a protocol error.
class WaylandDisplay {
public:
    WaylandDisplay();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_display* get() const { return display_; }
    bool connected() const { return display_ && !lost_; }
    // Runs once, when the connection is lost.
    void setOnLost(std::function<void()> onLost) { onLost_ = std::move(onLost); }
    // Sends the requests made so far; what the socket does not take now goes when it can.
    void flush();
    // Dispatches events until the compositor has answered every request made so far, for at most
    // `timeoutMs`; false when it did not answer in time or the connection was lost.
    bool roundtrip(int timeoutMs);

private:
    void readEvents();
    bool dispatchPending();
    void lose();

    wl_display* display_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    bool lost_ = false;
    std::function<void()> onLost_;
};

} // namespace kvip::kwin
