#include "X11Compositor.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace kvip {

X11Compositor::X11Compositor(x11::XConnection& x, int screen)
    : x_(x), selection_(x.atom("_NET_WM_CM_S" + std::to_string(screen))) {}

bool X11Compositor::isActive() const {
    xcb_connection_t* c = x_.connection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr),
        &std::free);
    x_.scheduleDispatch(); // the wait may have queued events
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace kvip
