/*
 * Opens a connection to the X server named by DISPLAY and returns it as an opaque shared pointer
 * that disconnects when its last copy goes, or null with an optional message.
 */
#include "kvip/linux/DisplayCheck.hpp"

#include <cstdlib>
#include <xcb/xcb.h>

namespace kvip {

std::shared_ptr<void> holdDisplay(std::string* error) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        if (error) {
            *error = "ingen skærm: DISPLAY er ikke sat (Kvip AI kræver en X11-session)";
        }
        return nullptr;
    }
    // xcb_connect gives a connection object even on failure, so the error is asked for separately.
    std::shared_ptr<xcb_connection_t> connection(xcb_connect(display, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        if (error) {
            *error = std::string("kan ikke forbinde til skærmen ") + display;
        }
        return nullptr;
    }
    return connection;
}

} // namespace kvip
