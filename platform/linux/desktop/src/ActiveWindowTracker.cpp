#include "ActiveWindowTracker.hpp"

#include <QTimer>
#include <cstdlib>
#include <memory>

namespace kvip {

ActiveWindowTracker::ActiveWindowTracker(EwmhWindows& windows) : windows_(windows) {
    x11::XConnection& x = windows_.connection();
    xcb_connection_t* c = x.connection();
    // Add property changes to whatever this client already selects on the root.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x.root()), nullptr),
        &std::free);
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &mask);
    x.scheduleDispatch();
    const xcb_atom_t property = x.atom("_NET_ACTIVE_WINDOW");
    const xcb_window_t root = x.root();
    handler_ = x.addEventHandler([this, property, root](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Read after the handler returns: event handlers make no round trips.
        if (notify.window == root && notify.atom == property && !readPending_) {
            readPending_ = true;
            QTimer::singleShot(0, &context_, [this] {
                readPending_ = false;
                update();
            });
        }
    });
    update();
}

ActiveWindowTracker::~ActiveWindowTracker() {
    windows_.connection().removeEventHandler(handler_);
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
