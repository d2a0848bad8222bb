#pragma once

#include "kvip/platform/SystemLog.hpp"

#include <functional>
#include <list>
#include <string>

struct xdg_activation_v1;
struct xdg_activation_token_v1;

namespace kvip::kwin {

class WaylandDisplay;

// Activation tokens for launching an application so that its first window gets the focus. KWin
// gives a token to a program that is not in front only when it may bind plasma window
// management; otherwise it answers a fixed refusal instead of a token.
class ActivationTokens {
public:
    // Takes over `activation` (none: every request is answered with no token).
    ActivationTokens(xdg_activation_v1* activation, WaylandDisplay& display, SystemLog& log);
    // Requests still waiting are answered with no token.
    ~ActivationTokens();
    ActivationTokens(const ActivationTokens&) = delete;
    ActivationTokens& operator=(const ActivationTokens&) = delete;

    // `done` runs once, later, on the main thread: with the token, or empty.
    void request(const std::string& appID, std::function<void(std::string)> done);
    // The connection is gone: every waiting request is answered with no token.
    void abandon();

private:
    struct Pending {
        ActivationTokens* owner;
        xdg_activation_token_v1* token;
        std::function<void(std::string)> done;
    };
    static void tokenDone(void* data, xdg_activation_token_v1*, const char* token);
    void finish(std::list<Pending>::iterator pending, std::string token);

    xdg_activation_v1* activation_;
    WaylandDisplay& display_;
    SystemLog& log_;
    std::list<Pending> pending_; // stable addresses: each is its token's listener data
    bool refusalLogged_ = false;
};

} // namespace kvip::kwin
