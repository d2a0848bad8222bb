/*
 * Turns the X server's raw pointer events into PointerEvents for the registered monitors. Adding a
 * monitor selects the raw events on the root window, and removing the last one ends the selection.
 * In between, handle() sorts what the connection dispatches; motion() and button() widen the
 * server time and ask the tracker for a position, and deliver() adds the modifiers and pressed
 * buttons and converts pixels to points. Without XInput 2 there is no tracker and no monitor can
 * be added.
 */
#include "kvip/linux/XInputPointerMonitors.hpp"

#include "PointerPositionTracker.hpp"
#include "XkbKeyboard.hpp"
#include "kvip/linux/ServerTime.hpp"
#include "kvip/linux/XConnection.hpp"
#include "kvip/platform/PointerMonitorList.hpp"

#include <cstdlib>
#include <xcb/xinput.h>

namespace kvip::x11 {

namespace {

// The request wants each mask header directly followed by its mask words, so an array of these can
// be sent as it is.
struct InputMask {
    xcb_input_event_mask_t header;
    std::uint32_t bits;
};

// The pressed-buttons bit of an X button (bit 0 left, 1 right, 2 middle, 3.. the others), or
// none for the scroll buttons 4 to 7.
std::optional<unsigned> pressedBitOfButton(std::uint32_t button) {
    switch (button) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        // Button 8 gives bit 3 and button 68 gives bit 63, the last one that fits the 64-bit mask.
        if (button >= 8 && button < 8 + 61)
            return button - 5;
        return std::nullopt;
    }
}

// Down types are enough, because button() returns before this call on a release. Buttons 4 to 7
// are scroll steps in X.
PointerEventType typeOfButton(std::uint32_t button) {
    switch (button) {
    case 1:
        return PointerEventType::leftMouseDown;
    case 3:
        return PointerEventType::rightMouseDown;
    case 4:
    case 5:
    case 6:
    case 7:
        return PointerEventType::scrollWheel;
    default:
        return PointerEventType::otherMouseDown;
    }
}

} // namespace

struct XInputPointerMonitors::Impl {
    Impl(XConnection& connection, double pixelsPerPoint)
        : connection(connection), pixelsPerPoint(pixelsPerPoint), keyboard(connection),
          times(monotonicMilliseconds()) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection.connection(), &xcb_input_id);
        if (!extension || !extension->present)
            return;
        xcb_connection_t* c = connection.connection();
        // A client announces its XInput version before using version 2 requests; the reply holds
        // the version the server agrees to.
        std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr),
            &std::free);
        connection.scheduleDispatch();
        if (!version || version->major_version < 2)
            return;
        inputOpcode = extension->major_opcode;
        // Set only when XInput 2 answered: select(), available() and mouseLocation() test for the
        // tracker's presence.
        tracker.emplace(connection, inputOpcode);
    }

    // Removes the handler, which captures this, before the members are destroyed.
    ~Impl() { select(false); }

    void select(bool on) {
        // addGlobalMonitor() calls this for each monitor, but only the first call changes the
        // selection.
        if (on == selected || !tracker)
            return;
        selected = on;
        // The protocol accepts hierarchy events only for all devices, hence the second mask; raw
        // events come from the master devices. Masks of 0 end the selection.
        InputMask masks[] = {
            {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE}
                : 0},
            {{XCB_INPUT_DEVICE_ALL, 1},
             on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_HIERARCHY |
                                XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED}
                : 0},
        };
        // Checked: once this returns, the server delivers every event made from now on.
        std::free(xcb_request_check(connection.connection(),
                                    xcb_input_xi_select_events_checked(connection.connection(),
                                                                       connection.root(), 2,
                                                                       &masks[0].header)));
        connection.scheduleDispatch();
        if (on) {
            handlerId = connection.addEventHandler([this](const auto& event) { handle(event); });
        } else {
            // Movement and releases go unseen from here on, so neither the followed position nor
            // the held buttons can be kept for the next selection.
            connection.removeEventHandler(handlerId);
            tracker->forgetPosition();
            pressed = 0;
        }
    }

    void handle(const xcb_generic_event_t& event) {
        // XInput 2 events are generic events. One sent by another client has the top bit set and
        // fails this test too.
        if (event.response_type != XCB_GE_GENERIC)
            return;
        // The extension and event type have the same place in every generic event, so they can be
        // read before the kind is known. Raw motion and raw button events share one layout.
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        if (raw.extension != inputOpcode)
            return;
        switch (raw.event_type) {
        case XCB_INPUT_RAW_MOTION:
            motion(raw);
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
            button(raw, true);
            break;
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            button(raw, false);
            break;
        case XCB_INPUT_HIERARCHY:
        case XCB_INPUT_DEVICE_CHANGED:
            tracker->forgetDevices();
            break;
        default:
            break;
        }
    }

    void motion(const xcb_input_raw_motion_event_t& raw) {
        connection.noteInputTime(raw.time);
        // X times are 32-bit milliseconds, which wrap after about 49.7 days.
        const std::uint64_t timeMs = times.unwrap(raw.time);
        if (const auto position = tracker->positionAtMotion(raw, timeMs))
            deliver(PointerEventType::mouseMoved, *position, timeMs);
    }

    void button(const xcb_input_raw_button_press_event_t& raw, bool down) {
        connection.noteInputTime(raw.time);
        const std::uint64_t timeMs = times.unwrap(raw.time);
        // Updated before delivery, so a press includes its own button: right pressed while left is
        // held gives 0b11. Releases only clear their bit and are not delivered.
        if (const auto bit = pressedBitOfButton(raw.detail)) {
            const std::uint64_t buttonMask = std::uint64_t{1} << *bit;
            pressed = down ? pressed | buttonMask : pressed & ~buttonMask;
        }
        if (!down)
            return;
        if (const auto position = tracker->positionAtButton(raw, timeMs))
            deliver(typeOfButton(raw.detail), *position, timeMs);
    }

    void deliver(PointerEventType type, Point pixels, std::uint64_t timeMs) {
        PointerEvent event;
        event.type = type;
        // With 2 pixels per point, pixel 300 becomes point 150.
        event.location = {pixels.x / pixelsPerPoint, pixels.y / pixelsPerPoint};
        event.timestamp = static_cast<double>(timeMs) / 1000.0;
        event.modifierFlags = keyboard.modifierFlags();
        event.pressedMouseButtons = pressed;
        monitors.deliver(event);
    }

    XConnection& connection;
    double pixelsPerPoint;
    XkbKeyboard keyboard;
    ServerTimeUnwrapper times;
    std::uint8_t inputOpcode = 0;
    std::optional<PointerPositionTracker> tracker;
    PointerMonitorList monitors;
    // Bits as pressedBitOfButton() numbers them, for presses seen since the selection began.
    std::uint64_t pressed = 0;
    int handlerId = 0;
    bool selected = false;
};

XInputPointerMonitors::XInputPointerMonitors(XConnection& connection, double pixelsPerPoint)
    : impl_(std::make_unique<Impl>(connection, pixelsPerPoint)) {}

XInputPointerMonitors::~XInputPointerMonitors() = default;

bool XInputPointerMonitors::available() const {
    return impl_->tracker.has_value();
}

std::optional<MonitorToken> XInputPointerMonitors::addGlobalMonitor(std::uint64_t mask,
                                                                    Handler handler) {
    if (!available() || !handler)
        return std::nullopt;
    const MonitorToken token = impl_->monitors.add(mask, std::move(handler));
    impl_->select(true);
    return token;
}

void XInputPointerMonitors::removeMonitor(MonitorToken token) {
    if (impl_->monitors.remove(token) && impl_->monitors.empty())
        impl_->select(false); // no more raw events: nothing wakes the program
}

Point XInputPointerMonitors::mouseLocation() const {
    // The tracker works in pixels, and the result is in points as in deliver(). An unknown
    // position gives a default Point.
    std::optional<Point> pixels = impl_->tracker ? impl_->tracker->positionNow() : std::nullopt;
    if (!pixels)
        return {};
    return {pixels->x / impl_->pixelsPerPoint, pixels->y / impl_->pixelsPerPoint};
}

} // namespace kvip::x11
