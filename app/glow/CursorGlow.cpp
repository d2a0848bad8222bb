/*
 * Turns pulses and previews into one showing of the overlay that ends at a movable deadline. Both
 * entry points set the deadline before calling show(), which starts overlay and timer only if no
 * timer exists. watchDeadline() rearms the timer until the deadline has passed, then hides.
 */
#include "glow/CursorGlow.hpp"

#include "kvip/core/SettingsTable.hpp"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kvip {

namespace {
constexpr double pulseDuration = 0.12;
constexpr double previewDuration = 2.0;

// The colour until the store sets one: the setting's default.
QColor defaultColor() {
    const std::string_view hex = setting::glowHex.defaultValue;
    return QColor::fromString(QStringLiteral("#") +
                              QLatin1StringView(hex.data(), static_cast<qsizetype>(hex.size())));
}
} // namespace

CursorGlow::CursorGlow(Clock& clock, Workspace& workspace, GlowOverlay& overlay, QObject* parent)
    : QObject(parent), clock_(clock), workspace_(workspace), overlay_(overlay),
      color_(defaultColor()) {
    // setColor() skips a colour equal to color_, so the overlay has to receive the initial one
    // here.
    overlay_.setColor(color_);
}

CursorGlow::~CursorGlow() {
    hide();
}

void CursorGlow::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    overlay_.setColor(color_);
}

void CursorGlow::pulse() {
    previewing_ = false;
    deadline_ = clock_.now() + pulseDuration;
    show();
}

void CursorGlow::preview() {
    previewing_ = true;
    deadline_ = clock_.now() + previewDuration;
    show();
}

void CursorGlow::show() {
    // Already showing: the caller has moved the deadline, and that is all that changes.
    if (timer_)
        return;
    // Decided afresh for every showing.
    breathing_ = !workspace_.reduceMotion();
    overlay_.show(breathing_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &CursorGlow::watchDeadline);
    watchDeadline();
}

// A running timer is not restarted by a new pulse: with pulses at 10.00 and 10.05 the timeout at
// 10.12 finds the deadline at 10.17 and waits another 50 ms.
void CursorGlow::watchDeadline() {
    const double left = deadline_ - clock_.now();
    if (left <= 0) {
        hide();
        return;
    }
    // Rounded up so that a timeout does not come a fraction of a millisecond before the deadline.
    timer_->start(std::max(1, static_cast<int>(std::ceil(left * 1000))));
}

void CursorGlow::hide() {
    if (timer_) {
        overlay_.hide();
        delete timer_;
        timer_ = nullptr;
    }
    previewing_ = false;
}

} // namespace kvip
