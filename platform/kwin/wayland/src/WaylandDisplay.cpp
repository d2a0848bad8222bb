/*
 * Ties a libwayland connection to Qt's event loop through two socket notifiers, one for reading
 * and one for writing. Incoming data is read and dispatched, then the requests that the handlers
 * made are flushed. A blocking round trip with a deadline serves the start, when the event loop
 * may not be running. Any failure noticed on these paths ends in one step that switches the
 * notifiers off and tells the owner once.
 */
#include "WaylandDisplay.hpp"

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace kvip::kwin {

WaylandDisplay::WaylandDisplay() : display_(wl_display_connect(nullptr)) {
    if (!display_)
        return;
    const int fd = wl_display_get_fd(display_);
    readable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    writable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A socket is writable nearly all the time, so this notifier would fire without pause; flush()
    // enables it only while output is held back.
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { flush(); });
}

WaylandDisplay::~WaylandDisplay() {
    // The notifiers watch the descriptor that wl_display_disconnect closes, so they go first.
    readable_.reset();
    writable_.reset();
    if (display_)
        wl_display_disconnect(display_);
}

void WaylandDisplay::flush() {
    if (!connected())
        return;
    if (wl_display_flush(display_) >= 0)
        writable_->setEnabled(false);
    else if (errno == EAGAIN)
        writable_->setEnabled(true);
    else
        lose();
}

bool WaylandDisplay::dispatchPending() {
    if (wl_display_dispatch_pending(display_) >= 0)
        return true;
    lose();
    return false;
}

void WaylandDisplay::readEvents() {
    if (!connected())
        return;
    // Events another call already queued go first: libwayland reads only into an empty queue.
    while (wl_display_prepare_read(display_) != 0)
        if (!dispatchPending())
            return;
    // The socket has data, so reading does not wait.
    if (wl_display_read_events(display_) < 0)
        return lose();
    if (dispatchPending())
        flush();
}

// Sends a sync request, whose callback comes after the replies to all earlier requests, and polls
// the socket itself until then.
bool WaylandDisplay::roundtrip(int timeoutMs) {
    if (!connected())
        return false;
    bool answered = false;
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered && connected()) {
        if (wl_display_prepare_read(display_) != 0) {
            dispatchPending(); // events queued before: served first
            continue;
        }
        // Without this the sync request could stay in the buffer and the poll would wait out its
        // whole time.
        wl_display_flush(display_);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
        if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) <= 0) {
            // Each successful prepare_read must be followed by a read or a cancel.
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_read_events(display_) < 0)
            lose();
        else
            dispatchPending();
    }
    // The callback points at `answered` on this stack frame, so it must not outlive the call, even
    // after a timeout.
    wl_callback_destroy(callback);
    return answered;
}

void WaylandDisplay::lose() {
    if (lost_)
        return;
    // Set before the handler runs, so that connected() is already false for whatever it calls.
    lost_ = true;
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    if (onLost_)
        onLost_();
}

} // namespace kvip::kwin
