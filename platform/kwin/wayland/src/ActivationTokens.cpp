/*
 * Asks the compositor for activation tokens and hands each answer back through the Qt event loop.
 * A request waits as a list entry until its token event arrives or the connection is given up;
 * both ways end in the same step, which destroys the token object, queues the callback and drops
 * the entry. KWin's fixed refusal text becomes an empty token before it reaches the caller.
 */
#include "ActivationTokens.hpp"

#include "WaylandDisplay.hpp"
#include "xdg-activation-v1-client-protocol.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

namespace kvip::kwin {

namespace {

// KWin's answer to a program it does not let activate another one.
constexpr char notGranted[] = "not-granted-666";

// Queued even when the answer is already known, so the callback never runs inside the caller's
// request or inside Wayland dispatch, where it could change the list being worked on.
void answerLater(std::function<void(std::string)> done, std::string token) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), token = std::move(token)] { done(token); }, Qt::QueuedConnection);
}

} // namespace

ActivationTokens::ActivationTokens(xdg_activation_v1* activation, WaylandDisplay& display,
                                   SystemLog& log)
    : activation_(activation), display_(display), log_(log) {}

ActivationTokens::~ActivationTokens() {
    abandon();
    if (activation_)
        xdg_activation_v1_destroy(activation_);
}

void ActivationTokens::request(const std::string& appID, std::function<void(std::string)> done) {
    if (!activation_ || !display_.connected())
        return answerLater(std::move(done), {});
    static const xdg_activation_token_v1_listener listener = {&ActivationTokens::tokenDone};
    auto& pending = pending_.emplace_back(
        Pending{this, xdg_activation_v1_get_activation_token(activation_), std::move(done)});
    xdg_activation_token_v1_add_listener(pending.token, &listener, &pending);
    xdg_activation_token_v1_set_app_id(pending.token, appID.c_str());
    xdg_activation_token_v1_commit(pending.token);
    // Comes last: a flush that finds the connection broken can lead to abandon(), which erases
    // this entry and leaves `pending` dangling.
    display_.flush();
}

void ActivationTokens::abandon() {
    while (!pending_.empty())
        finish(pending_.begin(), {});
}

void ActivationTokens::tokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto& pending = *static_cast<Pending*>(data);
    ActivationTokens& self = *pending.owner;
    // The listener data is only an address, while erasing from the list needs an iterator.
    const auto it = std::find_if(self.pending_.begin(), self.pending_.end(),
                                 [&](const Pending& each) { return &each == &pending; });
    std::string answer = token;
    if (answer == notGranted) {
        if (!self.refusalLogged_)
            self.log_.log("Kvip AI: KWin gav intet aktiveringstoken (programmet har ikke adgang "
                          "til org_kde_plasma_window_management); en app, det starter, får "
                          "måske ikke fokus");
        self.refusalLogged_ = true;
        answer.clear();
    }
    self.finish(it, std::move(answer));
}

void ActivationTokens::finish(std::list<Pending>::iterator pending, std::string token) {
    xdg_activation_token_v1_destroy(pending->token);
    answerLater(std::move(pending->done), std::move(token));
    // Erased last, since this invalidates the iterator the lines above read from.
    pending_.erase(pending);
}

} // namespace kvip::kwin
