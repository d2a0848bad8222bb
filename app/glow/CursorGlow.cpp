#include "glow/CursorGlow.hpp"

#include "glow/GlowWindow.hpp"
#include "glow/Halo.hpp"
#include "kvip/core/SettingsTable.hpp"
#include "kvip/platform/GlowBreath.hpp"

#include <QGuiApplication>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace kvip {

namespace {
constexpr double pulseDuration = 0.12;
constexpr double previewDuration = 2.0;
constexpr int followInterval = 16; // ms: about 60 Hz

// The colour until the store sets one: the setting's default.
QColor defaultColor() {
    const std::string_view hex = setting::glowHex.defaultValue;
    return QColor::fromString(QStringLiteral("#") +
                              QLatin1StringView(hex.data(), static_cast<qsizetype>(hex.size())));
}
// The halo's centre sits this far right of and below the pointer's hot spot, over the body of
// the arrow rather than its tip.
constexpr double centreRight = 5;
constexpr double centreBelow = 6;
} // namespace

CursorGlow::CursorGlow(Clock& clock, PointerMonitors& pointer, Workspace& workspace,
                       Compositor* compositor, GlowOverlay* overlay, QObject* parent)
    : QObject(parent), clock_(clock), pointer_(pointer), workspace_(workspace),
      compositor_(compositor), overlay_(overlay), color_(defaultColor()) {}

CursorGlow::~CursorGlow() = default;

void CursorGlow::setColor(const QColor& color) {
    color_ = color;
    if (window_)
        window_->setColor(color_);
    if (overlayImageSet_)
        setOverlayImage();
}

void CursorGlow::setOverlayImage() {
    overlay_->setImage(overlayHaloImage(color_, qApp->devicePixelRatio()), overlaySize);
    overlayImageSet_ = true;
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

bool CursorGlow::showing() const {
    return timer_ != nullptr;
}

QWidget* CursorGlow::window() const {
    return window_.get();
}

bool CursorGlow::breathing() const {
    if (overlay_)
        return timer_ && overlayBreathing_;
    return breath_ && breath_->state() == QAbstractAnimation::Running;
}

void CursorGlow::makeWindow() {
    window_ = std::make_unique<GlowWindow>(color_);
    breath_ = new QVariantAnimation(this);
    breath_->setStartValue(glowBreath::lowOpacity);
    breath_->setKeyValueAt(0.5, glowBreath::highOpacity);
    breath_->setEndValue(glowBreath::lowOpacity);
    breath_->setDuration(2 * glowBreath::halfPeriodMs);
    breath_->setLoopCount(-1);
    connect(breath_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { window_->setHaloOpacity(value.toReal()); });
}

void CursorGlow::show() {
    if (overlay_) {
        showOnOverlay();
        return;
    }
    if (!window_)
        makeWindow();
    // Already showing: the caller has moved the deadline, and that is all that changes.
    if (timer_)
        return;

    // Decided afresh for every showing, so a compositor started later is used.
    window_->setComposited(compositor_ && compositor_->isActive());
    follow();
    if (!workspace_.reduceMotion())
        breath_->start();
    window_->show();
    window_->raise();
    startFollowing();
}

// The compositor keeps the halo on the pointer and breathes it; the timer here only watches the
// deadline.
void CursorGlow::showOnOverlay() {
    if (timer_)
        return;
    if (!overlayImageSet_)
        setOverlayImage();
    overlayBreathing_ = !workspace_.reduceMotion();
    overlay_->show(overlayBreathing_);
    startFollowing();
}

void CursorGlow::startFollowing() {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(followInterval);
    connect(timer_, &QTimer::timeout, this, &CursorGlow::follow);
    timer_->start();
}

void CursorGlow::follow() {
    if (clock_.now() >= deadline_) {
        hide();
        return;
    }
    if (!window_)
        return; // on an overlay, which follows by itself
    const Point pointer = pointer_.mouseLocation();
    const int half = GlowWindow::size / 2;
    window_->move(static_cast<int>(std::lround(pointer.x + centreRight - half)),
                  static_cast<int>(std::lround(pointer.y + centreBelow - half)));
}

void CursorGlow::hide() {
    if (timer_ && overlay_)
        overlay_->hide();
    delete timer_;
    timer_ = nullptr;
    if (breath_) {
        breath_->stop();
        window_->setHaloOpacity(glowBreath::restingOpacity);
    }
    if (window_)
        window_->hide();
    previewing_ = false;
}

} // namespace kvip
