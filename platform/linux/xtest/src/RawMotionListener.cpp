/*
 * Counts raw pointer motion on a connection of its own. open() connects, checks for the X Input
 * extension and selects raw motion on the root window; drain() later empties the event queue
 * without blocking. The root window and extension opcode stored by open() are what drain() uses to
 * recognise events and to ask for the pointer position.
 */
#include "kvip/testing/RawMotionListener.hpp"

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace kvip::testing {

struct RawMotionListener::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::uint8_t opcode = 0;
    bool queryEachEvent = false;

    ~Connection() { xcb_disconnect(c); }
};

std::unique_ptr<RawMotionListener> RawMotionListener::open(bool queryEachEvent) {
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection->c))
        return nullptr;
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection->c, &xcb_input_id);
    if (!input || !input->present)
        return nullptr;
    // XInput2 expects a client to announce its version before its other XI2 requests. The reply is
    // waited for and discarded.
    std::free(xcb_input_xi_query_version_reply(
        connection->c, xcb_input_xi_query_version(connection->c, 2, 2), nullptr));
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    connection->root = screens.data->root;
    connection->opcode = input->major_opcode;
    connection->queryEachEvent = queryEachEvent;
    // The request gets a pointer to header and reads the mask words right behind it, so bits must
    // follow directly. The 1 is the mask length in 32-bit words.
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    // The checked form waits for the server, so the selection has been processed before open()
    // returns.
    std::free(xcb_request_check(
        connection->c,
        xcb_input_xi_select_events_checked(connection->c, connection->root, 1, &mask.header)));
    return std::unique_ptr<RawMotionListener>(new RawMotionListener(std::move(connection)));
}

RawMotionListener::RawMotionListener(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

RawMotionListener::~RawMotionListener() = default;

int RawMotionListener::socket() const {
    return xcb_get_file_descriptor(connection_->c);
}

int RawMotionListener::drain() {
    int motions = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->c)) {
        const auto* raw = reinterpret_cast<const xcb_input_raw_motion_event_t*>(event);
        // Generic events are shared by all extensions, so the event number means raw motion only
        // together with the XInput opcode.
        if (event->response_type == XCB_GE_GENERIC && raw->extension == connection_->opcode &&
            raw->event_type == XCB_INPUT_RAW_MOTION) {
            ++motions;
            if (connection_->queryEachEvent)
                std::free(xcb_input_xi_query_pointer_reply(
                    connection_->c,
                    xcb_input_xi_query_pointer(connection_->c, connection_->root, raw->deviceid),
                    nullptr));
        }
        std::free(event);
    }
    return motions;
}

} // namespace kvip::testing
