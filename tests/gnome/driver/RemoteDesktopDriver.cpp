/*
 * Injects input by sending notify calls to a mutter remote-desktop session, without waiting for
 * their replies. open builds the session in three steps (connect, CreateSession, Start), and the
 * Session object undoes as many of them as were reached. Pointer and key methods go through
 * Session::notify on that one connection, which keeps them in order. Since a notify call reports
 * no failure, sync is the point where a caller learns that the shell still answers and has taken
 * the input sent before.
 */
#include "RemoteDesktopDriver.hpp"

#include <ctime>
#include <gio/gio.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <xkbcommon/xkbcommon.h>

namespace kvip::testing {

namespace {

// Serves as the bus name and also as the interface of the manager object, which is why
// CreateSession gets it twice.
constexpr const char* service = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
// Linux input event codes of the buttons (BTN_LEFT, BTN_MIDDLE, BTN_RIGHT).
constexpr int evdevButtons[] = {0x110, 0x112, 0x111};

// Whole seconds and the rest in one number: 2 s and 5 ns give 2000000005.
std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Consumes the error: the text is copied before the error is freed, and a null error is accepted.
std::string takeMessage(GError* error) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

} // namespace

// Owns the connection and the remote session. Its two fields record how far open got: a null
// connection means nothing to undo, an empty path means no session to stop.
struct RemoteDesktopDriver::Session {
    GDBusConnection* connection = nullptr;
    std::string path;

    ~Session() {
        if (!connection)
            return;
        if (!path.empty()) {
            // Runs for a session that was created but failed to start as well. The reply does not
            // matter, and the 5 s limit keeps a hung shell from blocking the teardown for long.
            GVariant* reply = g_dbus_connection_call_sync(
                connection, service, path.c_str(), sessionInterface, "Stop", nullptr, nullptr,
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply)
                g_variant_unref(reply);
        }
        g_object_unref(connection);
    }

    // Sends without waiting for the reply; calls on one connection arrive in order.
    void notify(const char* method, GVariant* args) const {
        g_dbus_connection_call(connection, service, path.c_str(), sessionInterface, method, args,
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        // Returns once the message is written out, so the times play records are taken after the
        // send and not after mere queueing.
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }
};

// Each early return destroys `session`, which releases whatever exists by then, so the failure
// paths need no cleanup of their own.
std::unique_ptr<RemoteDesktopDriver> RemoteDesktopDriver::open(std::string* error) {
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    auto session = std::make_unique<Session>();
    GError* gerror = nullptr;
    // A connection of its own, so that the session's life is the driver's.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address)
        return fail("no session bus");
    session->connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &gerror);
    if (!session->connection)
        return fail("no session bus: " + takeMessage(gerror));
    g_dbus_connection_set_exit_on_close(session->connection, FALSE);

    GVariant* reply = g_dbus_connection_call_sync(
        session->connection, service, "/org/gnome/Mutter/RemoteDesktop", service, "CreateSession",
        nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &gerror);
    if (!reply)
        return fail("CreateSession: " + takeMessage(gerror));
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    // The path points into the reply and must be copied before the reply is released.
    session->path = path;
    g_variant_unref(reply);

    reply = g_dbus_connection_call_sync(session->connection, service, session->path.c_str(),
                                        sessionInterface, "Start", nullptr, nullptr,
                                        G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &gerror);
    if (!reply)
        return fail("Start: " + takeMessage(gerror));
    g_variant_unref(reply);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<RemoteDesktopDriver>(new RemoteDesktopDriver(std::move(session)));
}

RemoteDesktopDriver::RemoteDesktopDriver(std::unique_ptr<Session> session)
    : session_(std::move(session)) {}

// Defined here because destroying the unique_ptr needs the complete Session type, which the header
// only declares.
RemoteDesktopDriver::~RemoteDesktopDriver() = default;

void RemoteDesktopDriver::moveRelative(double dx, double dy) {
    session_->notify("NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
}

// From (1900, 1000), moveTo(300, 200) is clamped to (0, 0) by the first motion and lands on (300,
// 200) by the second. This needs a desktop less than 100000 units across.
void RemoteDesktopDriver::moveTo(int x, int y) {
    moveRelative(-100000, -100000);
    moveRelative(x, y);
}

void RemoteDesktopDriver::buttonDown(int button) {
    if (button < 1 || button > 3)
        throw std::invalid_argument("button " + std::to_string(button));
    // The range check keeps the index within 0 to 2; button 3 reads index 2, which is 0x111.
    session_->notify("NotifyPointerButton", g_variant_new("(ib)", evdevButtons[button - 1], TRUE));
}

void RemoteDesktopDriver::buttonUp(int button) {
    if (button < 1 || button > 3)
        throw std::invalid_argument("button " + std::to_string(button));
    session_->notify("NotifyPointerButton", g_variant_new("(ib)", evdevButtons[button - 1], FALSE));
}

void RemoteDesktopDriver::click(int button) {
    buttonDown(button);
    buttonUp(button);
}

// The name is looked up here, case-sensitively, so an unknown one sends nothing. The string copy
// gives xkbcommon the terminating null that a string_view may lack.
bool RemoteDesktopDriver::keyDown(std::string_view keysymName) {
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(std::string(keysymName).c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        return false;
    session_->notify("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, TRUE));
    return true;
}

bool RemoteDesktopDriver::keyUp(std::string_view keysymName) {
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(std::string(keysymName).c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        return false;
    session_->notify("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, FALSE));
    return true;
}

// Entry i of the result belongs to step i. With steps due at 0.00, 0.01 and 0.02 s, a second step
// sent at 0.013 leaves the third due at 0.02; a deadline already past is sent without sleeping.
std::vector<std::int64_t> RemoteDesktopDriver::play(const std::vector<e2e::Step>& steps) {
    std::vector<std::int64_t> sent;
    sent.reserve(steps.size());
    const auto start = std::chrono::steady_clock::now();
    for (const e2e::Step& step : steps) {
        std::this_thread::sleep_until(start +
                                      std::chrono::nanoseconds(std::int64_t(step.at * 1e9)));
        moveRelative(step.dx, step.dy);
        sent.push_back(monotonicNs());
    }
    return sent;
}

void RemoteDesktopDriver::sync() {
    // A property read on the session is answered on the shell's main thread after the calls
    // before it on this connection (a Peer.Ping would be answered by the bus library at once).
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        session_->connection, service, session_->path.c_str(), "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", sessionInterface, "SessionId"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    // An error reply counts as no answer, just like a call that runs into the 30 s limit.
    if (!reply)
        throw std::runtime_error("the shell did not answer: " + takeMessage(error));
    g_variant_unref(reply);
}

HeldKeys::HeldKeys(RemoteDesktopDriver& driver, std::vector<std::string> keysymNames)
    : driver_(driver), keys_(std::move(keysymNames)) {
    for (const std::string& key : keys_) {
        if (!driver_.keyDown(key))
            throw std::invalid_argument("no keysym " + key);
    }
    // The shell has taken the key presses before the constructor returns, so motion sent next
    // finds the keys held.
    driver_.sync();
}

HeldKeys::~HeldKeys() {
    // The constructor accepted each name, so the lookups in keyUp succeed and its result can be
    // ignored.
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key)
        driver_.keyUp(*key);
    driver_.sync();
}

} // namespace kvip::testing
