/*
 * Sends synthetic pointer, button and key input to a Wayland compositor through
 * org_kde_kwin_fake_input. Opening connects, binds the interface, checks its version and
 * authenticates, and only then hands out an object. Each input call queues one request and flushes
 * it without waiting for an answer; a sync waits until the compositor has processed what was sent.
 * Held keys build on both, and timed playback sends relative moves against the monotonic clock.
 */
#include "FakeInput.hpp"

#include "fake-input-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <wayland-client.h>

namespace kvip::testing {

namespace {

constexpr std::uint32_t released = 0, pressed = 1;

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Splits the deadline into seconds and nanoseconds: 2,500,000,000 becomes 2 s and 500,000,000 ns.
// Because the deadline is absolute, a sleep cut short by a signal resumes without growing longer,
// and a deadline already past returns at once.
void sleepUntilNs(std::int64_t deadline) {
    const timespec at{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

} // namespace

// Owns the Wayland objects. A failed opening destroys it half built, so the destructor checks each
// pointer, and it takes the display down last because the others live on it.
struct FakeInput::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_kwin_fake_input* input = nullptr;
    std::uint32_t version = 0;

    ~Connection() {
        if (input) {
            // The destroy request exists only from a certain version on; for an older one just the
            // client's proxy is freed.
            if (version >= ORG_KDE_KWIN_FAKE_INPUT_DESTROY_SINCE_VERSION)
                org_kde_kwin_fake_input_destroy(input);
            else
                wl_proxy_destroy(reinterpret_cast<wl_proxy*>(input));
        }
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            // Lets the compositor process the last requests before the connection goes.
            wl_display_roundtrip(display);
            wl_display_disconnect(display);
        }
    }

    // Runs for each global the compositor announces and binds the first one whose interface name
    // matches.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t offered) {
        auto* self = static_cast<Connection*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || self->input)
            return;
        // Absolute motion needs version 3 and keys version 4; 5 only adds the destructor.
        self->version = std::min<std::uint32_t>(offered, 5);
        self->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self->version));
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener listener{&global, &globalRemove};

    void flush() { wl_display_flush(display); }
};

std::unique_ptr<FakeInput> FakeInput::open(std::string* error) {
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(nullptr);
    if (!connection->display)
        return fail("no Wayland compositor at $WAYLAND_DISPLAY");
    connection->registry = wl_display_get_registry(connection->display);
    // The listener keeps this raw address. It stays valid when ownership moves later, since the
    // heap object itself does not move.
    wl_registry_add_listener(connection->registry, &Connection::listener, connection.get());
    // The announcements arrive during this round trip, so only after it does a null input mean the
    // interface was not offered.
    if (wl_display_roundtrip(connection->display) < 0)
        return fail("the compositor did not answer");
    if (!connection->input)
        return fail("the compositor does not offer org_kde_kwin_fake_input to this program "
                    "(no desktop entry grants it, or permission checks refused it)");
    // An offer of version 3 is bound as 3 and turned away here, before any key request could be
    // sent on it.
    if (connection->version < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
        return fail("org_kde_kwin_fake_input version " + std::to_string(connection->version) +
                    " has no keys");
    // KWin ignores a device's events until it has said who it is.
    org_kde_kwin_fake_input_authenticate(connection->input, "Kvip AI tests",
                                         "synthetic input for the end-to-end tests");
    if (wl_display_roundtrip(connection->display) < 0)
        return fail("the compositor closed the connection");
    return std::unique_ptr<FakeInput>(new FakeInput(std::move(connection)));
}

FakeInput::FakeInput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

// Defaulted here, where Connection is a complete type that the unique_ptr can delete.
FakeInput::~FakeInput() = default;

void FakeInput::moveTo(double x, double y) {
    // Wayland's fixed-point numbers count in steps of 1/256, so 10.5 travels as 2688.
    org_kde_kwin_fake_input_pointer_motion_absolute(connection_->input, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    connection_->flush();
}

void FakeInput::moveRelative(double dx, double dy) {
    org_kde_kwin_fake_input_pointer_motion(connection_->input, wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
    connection_->flush();
}

void FakeInput::buttonDown(std::uint32_t button) {
    org_kde_kwin_fake_input_button(connection_->input, button, pressed);
    connection_->flush();
}

void FakeInput::buttonUp(std::uint32_t button) {
    org_kde_kwin_fake_input_button(connection_->input, button, released);
    connection_->flush();
}

void FakeInput::click(std::uint32_t button) {
    buttonDown(button);
    buttonUp(button);
}

void FakeInput::keyDown(std::uint32_t key) {
    org_kde_kwin_fake_input_keyboard_key(connection_->input, key, pressed);
    connection_->flush();
}

void FakeInput::keyUp(std::uint32_t key) {
    org_kde_kwin_fake_input_keyboard_key(connection_->input, key, released);
    connection_->flush();
}

void FakeInput::tap(std::uint32_t key) {
    keyDown(key);
    keyUp(key);
}

// Each step's time is in seconds from the common start: 0.25 means 250,000,000 ns after it. A late
// step therefore does not push back the ones after it; overdue steps go out at once. The result
// holds one time per step, taken after its flush.
std::vector<std::int64_t> FakeInput::play(const std::vector<e2e::Step>& steps) {
    std::vector<std::int64_t> sent;
    sent.reserve(steps.size());
    const std::int64_t start = monotonicNs();
    for (const e2e::Step& step : steps) {
        sleepUntilNs(start + std::int64_t(step.at * 1e9));
        moveRelative(step.dx, step.dy);
        sent.push_back(monotonicNs());
    }
    return sent;
}

// False means the connection failed, which the input calls themselves do not report.
bool FakeInput::sync() {
    return wl_display_roundtrip(connection_->display) >= 0;
}

// Presses the keys in the order given and syncs, so the compositor has processed them before the
// constructor returns. Only a reference to the input is kept, so the input must outlive this
// object.
HeldKeys::HeldKeys(FakeInput& input, std::vector<std::uint32_t> keys)
    : input_(input), keys_(std::move(keys)) {
    for (const std::uint32_t key : keys_)
        input_.keyDown(key);
    input_.sync();
}

HeldKeys::~HeldKeys() {
    // Released in reverse, so the key pressed first, such as a modifier, is let go last.
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key)
        input_.keyUp(*key);
    input_.sync();
}

} // namespace kvip::testing
