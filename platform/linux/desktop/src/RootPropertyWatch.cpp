/*
 * Turns PropertyNotify events for one root-window property into an immediate and a deferred
 * callback. The constructor selects the events, resolves the atom and registers a handler that
 * filters on both window and atom. The deferred call goes through a zero timer, with callPending_
 * merging repeats. The handler captures this, so the destructor has to remove it.
 */
#include "RootPropertyWatch.hpp"

#include <QTimer>
#include <cstdlib>
#include <memory>

namespace kvip {

RootPropertyWatch::RootPropertyWatch(x11::XConnection& x, const char* property,
                                     std::function<void()> onChange, std::function<void()> onNotice)
    : x_(x), onChange_(std::move(onChange)), onNotice_(std::move(onNotice)) {
    xcb_connection_t* c = x.connection();
    // Add property changes to whatever this client already selects on the root.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x.root()), nullptr),
        &std::free);
    // Changing the event mask replaces this client's whole mask on the window, so leaving out the
    // current bits would silence its other root events.
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &mask);
    x.scheduleDispatch();
    const xcb_atom_t atom = x.atom(property);
    const xcb_window_t root = x.root();
    handler_ = x.addEventHandler([this, atom, root](const xcb_generic_event_t& event) {
        // The top bit only marks events sent with SendEvent; without the mask those would not
        // compare equal.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window != root || notify.atom != atom)
            return;
        if (onNotice_)
            onNotice_();
        if (!callPending_) {
            callPending_ = true;
            QTimer::singleShot(0, &context_, [this] {
                // Cleared before the call, so a change noticed while onChange_ runs queues another
                // call.
                callPending_ = false;
                onChange_();
            });
        }
    });
}

RootPropertyWatch::~RootPropertyWatch() {
    x_.removeEventHandler(handler_);
}

} // namespace kvip
