/*
 * Opens the program's own Wayland connection, collects the globals it needs and answers questions
 * about held modifiers and activation tokens. The constructor waits for two round trips, during
 * which the registry handler binds the key states and the activation object. The activation object
 * then passes to the token requester, which exists even without a connection, so requests need no
 * check. Later events arrive through the display's notifiers and update the key states that the
 * getters read.
 */
#include "kvip/kwin/WaylandSession.hpp"

#include "ActivationTokens.hpp"
#include "KeyStateModifiers.hpp"
#include "WaylandDisplay.hpp"
#include "keystate-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#include <algorithm>
#include <cstring>

namespace kvip::kwin {

namespace {

// KWin answers at once; the bound only keeps a compositor that hangs from holding up the start.
constexpr int startAnswerMs = 2000;
constexpr std::uint32_t keystateVersion = 5;

} // namespace

// The registry, key state and token objects are proxies on `display`, so they must be destroyed
// before it disconnects.
struct WaylandSession::Parts {
    explicit Parts(SystemLog& log) : log(log) {}

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);

    SystemLog& log;
    WaylandDisplay display;
    wl_registry* registry = nullptr;
    bool windowManagementOffered = false;
    std::unique_ptr<KeyStateModifiers> keys;
    xdg_activation_v1* activation = nullptr; // until the start's round trips hand it over
    std::unique_ptr<ActivationTokens> tokens;
};

// Runs once for each global the compositor announces. The checks on `keys` and `activation` keep
// the first of each, so a repeated announcement cannot replace an object in use.
void WaylandSession::Parts::global(void* data, wl_registry* registry, std::uint32_t name,
                                   const char* interface, std::uint32_t version) {
    auto& parts = *static_cast<Parts*>(data);
    if (std::strcmp(interface, org_kde_kwin_keystate_interface.name) == 0 && !parts.keys) {
        // Binding above the offered version is a protocol error: an offer of 6 binds 5, an offer
        // of 4 binds 4, and then known() is false.
        const std::uint32_t bound = std::min(version, keystateVersion);
        parts.keys = std::make_unique<KeyStateModifiers>(
            static_cast<org_kde_kwin_keystate*>(
                wl_registry_bind(registry, name, &org_kde_kwin_keystate_interface, bound)),
            bound);
        if (!parts.keys->known())
            parts.log.log("Kvip AI: KWin tilbyder kun org_kde_kwin_keystate version " +
                          std::to_string(version) +
                          ", som ikke melder de holdte modifiers; et kvip kører handlingen uden "
                          "modifier");
    } else if (std::strcmp(interface, "org_kde_plasma_window_management") == 0) {
        // Only the offer is noted; nothing is bound, as its presence alone answers
        // restrictedInterfacesGranted().
        parts.windowManagementOffered = true;
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !parts.activation) {
        parts.activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

WaylandSession::WaylandSession(SystemLog& log) : parts_(std::make_unique<Parts>(log)) {
    Parts& parts = *parts_;
    if (parts.display.connected()) {
        static const wl_registry_listener listener = {&Parts::global,
                                                      [](void*, wl_registry*, std::uint32_t) {}};
        parts.registry = wl_display_get_registry(parts.display.get());
        wl_registry_add_listener(parts.registry, &listener, &parts);
        // The first answer lists the globals; the second brings the key states asked for on
        // binding.
        if (!parts.display.roundtrip(startAnswerMs) || !parts.display.roundtrip(startAnswerMs))
            log.log("Kvip AI: KWin svarede ikke på programmets Wayland-forbindelse");
    } else {
        log.log("Kvip AI: ingen forbindelse til Wayland-serveren (WAYLAND_DISPLAY)");
    }
    // Made after the round trips, because only they can fill in `activation`; it stays null when
    // the global was not announced.
    parts.tokens = std::make_unique<ActivationTokens>(parts.activation, parts.display, log);
    // Set once `tokens` exists, since the handler uses it. The reference stays valid because Parts
    // lives on the heap and owns the display that holds the handler.
    parts.display.setOnLost([&parts] {
        parts.log.log("Kvip AI: forbindelsen til Wayland-serveren er tabt");
        parts.tokens->abandon();
    });
}

WaylandSession::~WaylandSession() {
    Parts& parts = *parts_;
    // Waiting requests get their empty answer from the event loop, so their callbacks may run
    // after this session is gone.
    parts.tokens.reset();
    parts.keys.reset();
    if (parts.registry)
        wl_registry_destroy(parts.registry);
}

bool WaylandSession::connected() const {
    return parts_->display.connected();
}

// Reflects what was announced, and stays true after the connection is lost, unlike
// modifiersKnown().
bool WaylandSession::restrictedInterfacesGranted() const {
    return parts_->keys && parts_->windowManagementOffered;
}

// Needs a live connection, because after a loss the flags would stay frozen at the last state
// received.
bool WaylandSession::modifiersKnown() const {
    return connected() && parts_->keys && parts_->keys->known();
}

// 0 means either that no modifier is held or that the state is unknown; modifiersKnown() tells the
// two apart.
std::uint64_t WaylandSession::modifierFlags() const {
    return modifiersKnown() ? parts_->keys->flags() : 0;
}

void WaylandSession::requestActivationToken(const std::string& appID,
                                            std::function<void(std::string)> done) {
    parts_->tokens->request(appID, std::move(done));
}

} // namespace kvip::kwin
