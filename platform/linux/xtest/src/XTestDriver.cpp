/*
 * Turns pointer, button and key calls into XTEST requests on one private X connection. The input
 * methods end in Connection::fake(), which sends a single event and flushes it; key names are
 * first resolved to a keycode through the server's current keymap. gesture() paces relative moves
 * against the monotonic clock on the client side. Sending does not wait for the server, so a
 * caller that depends on the effect of its input calls sync() or a query afterwards.
 */
#include "kvip/testing/XTestDriver.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <time.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace kvip::testing {

namespace {

// XCB replies are allocated with malloc and belong to the caller, hence free as the deleter.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void sleepUntil(std::int64_t deadlineNs) {
    const timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                            static_cast<long>(deadlineNs % 1'000'000'000)};
    // A signal can end the sleep early. The deadline is absolute, so sleeping again does not
    // lengthen the wait, and a deadline already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

} // namespace

struct XTestDriver::Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;

    ~Connection() { xcb_disconnect(c); }

    // XCB_CURRENT_TIME is zero, which for XTEST means no delay in the server. The root window
    // matters for absolute motion, where it names the screen that x and y refer to.
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, screen->root, x, y, 0);
        // XCB buffers requests; without the flush the event could stay in the client until some
        // later call.
        xcb_flush(c);
    }

    // The key that types this keysym on the current keymap, preferring its first group and
    // the lowest shift level (the keymap is read anew: tests change it).
    std::optional<std::uint8_t> keycodeOf(std::string_view name) const {
        const std::string text(name);
        // The exact spelling goes first because "m" and "M" are different keysyms; ignoring case
        // is only the fallback for names such as "alt_l".
        xkb_keysym_t wanted = xkb_keysym_from_name(text.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (wanted == XKB_KEY_NoSymbol)
            wanted = xkb_keysym_from_name(text.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        if (wanted == XKB_KEY_NoSymbol)
            return std::nullopt;
        std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
            xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
        // The XKB extension must be set up on this connection before xkbcommon can ask it for the
        // core keyboard and its keymap.
        if (!xkb_x11_setup_xkb_extension(
                c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return std::nullopt;
        std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_x11_keymap_new_from_device(context.get(), c, xkb_x11_get_core_keyboard_device_id(c),
                                           XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
        if (!keymap)
            return std::nullopt;
        // The level is the outer loop, so a low level beats a low keycode: if key 20 types the
        // keysym at level 1 and key 50 at level 0, the result is 50. Only the first layout and
        // levels 0 to 3 are searched.
        for (xkb_level_index_t level = 0; level < 4; ++level) {
            // Core X keycodes fit in 8 bits; the bound of 256 keeps the cast below from changing
            // the number.
            for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get());
                 key <= xkb_keymap_max_keycode(keymap.get()) && key < 256; ++key) {
                const xkb_keysym_t* syms = nullptr;
                const int count =
                    xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, level, &syms);
                for (int i = 0; i < count; ++i)
                    if (syms[i] == wanted)
                        return static_cast<std::uint8_t>(key);
            }
        }
        return std::nullopt;
    }
};

std::unique_ptr<XTestDriver> XTestDriver::open(const char* display) {
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, and that too must be disconnected.
    // Connection's destructor does so on each early return.
    connection->c = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection->c))
        return nullptr;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection->c, &xcb_test_id);
    if (!xtest || !xtest->present)
        return nullptr;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // The walk runs out when the display names a screen number the server does not have.
    if (!screens.rem)
        return nullptr;
    // Points into the setup data owned by the connection, so it is valid until the disconnect.
    connection->screen = screens.data;
    return std::unique_ptr<XTestDriver>(new XTestDriver(std::move(connection)));
}

XTestDriver::XTestDriver(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

XTestDriver::~XTestDriver() = default;

void XTestDriver::moveRelative(int dx, int dy) {
    // Detail 1 makes the motion relative, 0 absolute. The protocol carries 16-bit coordinates, so
    // values outside -32768 to 32767 wrap in the cast.
    connection_->fake(XCB_MOTION_NOTIFY, 1, static_cast<std::int16_t>(dx),
                      static_cast<std::int16_t>(dy));
}

void XTestDriver::moveTo(int x, int y) {
    connection_->fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y));
}

void XTestDriver::buttonDown(int button) {
    connection_->fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
}

void XTestDriver::buttonUp(int button) {
    connection_->fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
}

void XTestDriver::click(int button) {
    buttonDown(button);
    buttonUp(button);
}

// Sends the key alone, without modifiers: a keysym found on a shifted level needs its Shift
// pressed by the caller.
bool XTestDriver::keyDown(std::string_view keysymName) {
    const auto keycode = connection_->keycodeOf(keysymName);
    if (keycode)
        keyDownCode(*keycode);
    return keycode.has_value();
}

bool XTestDriver::keyUp(std::string_view keysymName) {
    const auto keycode = connection_->keycodeOf(keysymName);
    if (keycode)
        keyUpCode(*keycode);
    return keycode.has_value();
}

void XTestDriver::keyDownCode(int xKeycode) {
    connection_->fake(XCB_KEY_PRESS, static_cast<std::uint8_t>(xKeycode));
}

void XTestDriver::keyUpCode(int xKeycode) {
    connection_->fake(XCB_KEY_RELEASE, static_cast<std::uint8_t>(xKeycode));
}

std::vector<std::int64_t> XTestDriver::gesture(const std::vector<Step>& steps) {
    std::vector<std::int64_t> sent;
    sent.reserve(steps.size());
    std::int64_t deadline = nowNs();
    for (const Step& step : steps) {
        // Deadlines add up from the start time, not from the actual send. With two delays of 10 ms
        // they are 10 and 20 ms after the start; if the first move goes out at 13 ms, the second
        // is still due at 20.
        deadline += step.delay.count();
        sleepUntil(deadline);
        moveRelative(step.dx, step.dy);
        sent.push_back(nowNs());
    }
    return sent;
}

void XTestDriver::sync() {
    // The focus itself is of no interest. The server handles a connection's requests in order, so
    // this reply can only come after everything sent before it.
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_->c, xcb_get_input_focus(connection_->c), nullptr),
        &std::free);
}

PointerPosition XTestDriver::pointerPosition() {
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(
            connection_->c, xcb_query_pointer(connection_->c, connection_->screen->root), nullptr),
        &std::free);
    // A failed query reads as 0,0, the same as a pointer in the top left corner.
    return reply ? PointerPosition{reply->root_x, reply->root_y} : PointerPosition{};
}

PointerPosition XTestDriver::screenSize() const {
    // Taken from the setup data received at connect time, without a round trip; a later change of
    // resolution does not show here.
    return {connection_->screen->width_in_pixels, connection_->screen->height_in_pixels};
}

} // namespace kvip::testing
