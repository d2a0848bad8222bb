/*
 * Shows a glow window that a timer keeps on the pointer while an optional looping animation varies
 * its opacity. The first showing creates the window and animation together, so later code tests
 * window_ alone for both. The running timer also serves as the mark that the glow is showing.
 */
#include "WindowGlowOverlay.hpp"

#include "kvip/platform/GlowBreath.hpp"
#include "kvip/platform/Halo.hpp"

#include <cmath>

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

// Members are destroyed in reverse order of declaration, so the timer and the animation go before
// the window they drive.
WindowGlowOverlay::~WindowGlowOverlay() = default;

// The colour is stored even without a window, since makeWindow passes it to the one created later.
void WindowGlowOverlay::setColor(const QColor& color) {
    color_ = color;
    if (window_)
        window_->setColor(color_);
}

bool WindowGlowOverlay::breathing() const {
    return breath_ && breath_->state() == QAbstractAnimation::Running;
}

void WindowGlowOverlay::makeWindow() {
    window_ = std::make_unique<GlowWindow>(color_);
    breath_ = std::make_unique<QVariantAnimation>();
    // One loop rises from low to high and back, each half taking halfPeriodMs. Equal start and end
    // values keep the opacity from jumping at the repeat, and a loop count of -1 runs until
    // stopped.
    breath_->setStartValue(glowBreath::lowOpacity);
    breath_->setKeyValueAt(0.5, glowBreath::highOpacity);
    breath_->setEndValue(glowBreath::lowOpacity);
    breath_->setDuration(2 * glowBreath::halfPeriodMs);
    breath_->setLoopCount(-1);
    QObject::connect(breath_.get(), &QVariantAnimation::valueChanged, window_.get(),
                     [this](const QVariant& value) { window_->setHaloOpacity(value.toReal()); });
}

void WindowGlowOverlay::show(bool breathing) {
    if (!window_)
        makeWindow();
    // A call while the glow already shows changes nothing, not even whether it breathes; hide has
    // to come first for that.
    if (followTimer_.isActive())
        return;
    window_->setComposited(compositor_.isActive());
    // Moves the window before it is shown, so it does not appear first where the last showing
    // ended.
    follow();
    if (breathing)
        breath_->start();
    window_->show();
    window_->raise();
    followTimer_.start();
}

void WindowGlowOverlay::follow() {
    const Point pointer = pointerLocation_();
    // move places the top-left corner, so half the window's size is taken off to put its centre at
    // the halo's offset from the pointer.
    const int half = GlowWindow::size / 2;
    window_->move(static_cast<int>(std::lround(pointer.x + haloCentreRight - half)),
                  static_cast<int>(std::lround(pointer.y + haloCentreBelow - half)));
}

void WindowGlowOverlay::hide() {
    followTimer_.stop();
    if (!window_)
        return;
    breath_->stop();
    // Stopping leaves the opacity wherever the breath was, and a next showing without breathing
    // would keep that value.
    window_->setHaloOpacity(glowBreath::restingOpacity);
    window_->hide();
}

} // namespace kvip
