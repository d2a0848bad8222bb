/*
 * Connects to the compositor as an ordinary Wayland client, binds the fake input interface from
 * the registry and sends keys, motion and buttons through it. The constructor settles whether
 * input_ is set, and the input calls pass it on unchecked, so a caller asks available() first.
 * Each request is followed by a roundtrip, which sends it and waits for the compositor's answer.
 */
#include "FakeInput.hpp"

#include "fake-input-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

namespace kvip::testing {

namespace {

constexpr std::uint32_t pressed = 1, released = 0;

// `data` is the address of input_. Binding above the advertised version is a protocol error, hence
// the minimum: an offer of 6 binds 4, an offer of 2 binds 2.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        *static_cast<org_kde_kwin_fake_input**>(data) =
            static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
                registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
}

} // namespace

FakeInput::FakeInput() : display_(wl_display_connect(nullptr)) {
    if (!display_)
        return;
    static const wl_registry_listener listener = {&global,
                                                  [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &listener, &input_);
    // The globals arrive before the roundtrip ends, so input_ has its final value here.
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (input_)
        org_kde_kwin_fake_input_authenticate(input_, "Kvip AI tests", "input for the tests");
    sync();
}

FakeInput::~FakeInput() {
    // The proxy belongs to the connection, so it goes first.
    if (input_)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(input_));
    if (display_)
        wl_display_disconnect(display_);
}

void FakeInput::sync() {
    if (display_)
        wl_display_roundtrip(display_);
}

void FakeInput::key(std::uint32_t code, bool down) {
    org_kde_kwin_fake_input_keyboard_key(input_, code, down ? pressed : released);
    sync();
}

void FakeInput::tap(std::uint32_t code) {
    key(code, true);
    key(code, false);
}

// Wayland's fixed-point numbers have steps of 1/256, so 700.5 arrives exactly.
void FakeInput::moveTo(double x, double y) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    sync();
}

void FakeInput::click(std::uint32_t button) {
    org_kde_kwin_fake_input_button(input_, button, pressed);
    sync();
    org_kde_kwin_fake_input_button(input_, button, released);
    sync();
}

} // namespace kvip::testing
