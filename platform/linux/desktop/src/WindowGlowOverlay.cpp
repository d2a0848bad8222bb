/*
 * Keeps a glow window on the pointer: show() places it and starts a timer that moves it again on
 * each tick, and hide() stops the timer before the glow goes to rest. follow() uses glow_
 * unchecked, so the timer must not start before makeWindow() has run.
 */
#include "WindowGlowOverlay.hpp"

namespace kvip {

namespace {
constexpr int followInterval = 16; // ms: about 60 Hz
} // namespace

WindowGlowOverlay::WindowGlowOverlay(const Compositor& compositor,
                                     std::function<Point()> pointerLocation)
    : compositor_(compositor), pointerLocation_(std::move(pointerLocation)) {
    followTimer_.setTimerType(Qt::PreciseTimer);
    followTimer_.setInterval(followInterval);
    QObject::connect(&followTimer_, &QTimer::timeout, [this] { follow(); });
}

WindowGlowOverlay::~WindowGlowOverlay() = default;

void WindowGlowOverlay::setColor(const QColor& color) {
    color_ = color;
    if (glow_)
        glow_->window().setColor(color_);
}

bool WindowGlowOverlay::breathing() const {
    return glow_ && glow_->breathing();
}

void WindowGlowOverlay::makeWindow() {
    glow_ = std::make_unique<BreathingGlowWindow>(color_);
}

void WindowGlowOverlay::show(bool breathing) {
    if (!glow_)
        makeWindow();
    // While the glow is up, another show() changes nothing, not even the breathing choice, until
    // hide() is called.
    if (followTimer_.isActive())
        return;
    // Done before showing, because a change of mode destroys the native window.
    glow_->window().setComposited(compositor_.isActive());
    follow();
    glow_->breathe(breathing);
    glow_->window().show();
    glow_->window().raise();
    followTimer_.start();
}

void WindowGlowOverlay::follow() {
    glow_->window().move(BreathingGlowWindow::originFor(pointerLocation_()));
}

void WindowGlowOverlay::hide() {
    followTimer_.stop();
    if (glow_)
        glow_->rest();
}

} // namespace kvip
