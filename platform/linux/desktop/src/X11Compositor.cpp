/*
 * Tells whether a compositing manager or a system tray is running by asking the X server who owns
 * the screen's selection. The constructors resolve the atom once, while the owner is queried
 * afresh on each call, so the answers follow managers that start or quit.
 */
#include "X11Compositor.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace kvip {

bool selectionHasOwner(x11::XConnection& x, xcb_atom_t selection) {
    xcb_connection_t* c = x.connection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
        &std::free);
    x.scheduleDispatch(); // the wait may have queued events
    // A failed request leaves no reply and counts as no owner.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

X11Compositor::X11Compositor(x11::XConnection& x, int screen)
    : x_(x), selection_(x.atom("_NET_WM_CM_S" + std::to_string(screen))) {}

bool X11Compositor::isActive() const {
    return selectionHasOwner(x_, selection_);
}

X11SystemTrayProbe::X11SystemTrayProbe(x11::XConnection& x, int screen)
    : x_(x), selection_(x.atom("_NET_SYSTEM_TRAY_S" + std::to_string(screen))) {}

bool X11SystemTrayProbe::embeddingTrayPresent() const {
    return selectionHasOwner(x_, selection_);
}

} // namespace kvip
