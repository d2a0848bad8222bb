#include "kvip/linux/DisplayCheck.hpp"

#include <cstdlib>
#include <xcb/xcb.h>

namespace kvip {

bool displayReachable(std::string* error) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        if (error) {
            *error = "ingen skærm: DISPLAY er ikke sat (Kvip AI kræver en X11-session)";
        }
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable && error) {
        *error = std::string("kan ikke forbinde til skærmen ") + display;
    }
    return reachable;
}

} // namespace kvip
