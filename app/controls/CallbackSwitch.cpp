/*
 * Draws and runs a three-state switch on top of a two-state checkable button. A click first passes
 * through nextCheckState, which settles state_, and then emits clicked, which makes invoke report
 * the new value. state_ decides what is drawn and reported, while the button's checked flag only
 * follows it.
 */
#include "controls/CallbackSwitch.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kvip {

namespace {
constexpr QSizeF trackSize{38, 22};
constexpr qreal knobInset = 2;
} // namespace

CallbackSwitch::CallbackSwitch(bool on, std::function<void(bool)> callback, QWidget* parent)
    : QAbstractButton(parent), callback(std::move(callback)), state_(on ? State::on : State::off) {
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected to clicked rather than toggled, so setState called from code does not run the
    // callback.
    connect(this, &QAbstractButton::clicked, this, &CallbackSwitch::invoke);
}

void CallbackSwitch::setState(State state) {
    state_ = state;
    // Mixed is stored as unchecked, so the checked flag alone cannot tell it from off.
    setChecked(state == State::on);
    update();
}

void CallbackSwitch::invoke() {
    if (callback)
        callback(isOn());
}

QSize CallbackSwitch::sizeHint() const {
    // Leaves 2 px on each side of the 38 by 22 track, which the focus ring fills.
    return {42, 26};
}

// A click turns a mixed switch on, like a click on a mixed check box.
void CallbackSwitch::nextCheckState() {
    setState(state_ == State::on ? State::off : State::on);
}

void CallbackSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF track(
        QPointF((width() - trackSize.width()) / 2, (height() - trackSize.height()) / 2), trackSize);
    const qreal radius = track.height() / 2;
    QColor offTrack = palette().color(QPalette::WindowText);
    offTrack.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state_ == State::on ? palette().color(QPalette::Highlight) : offTrack);
    painter.drawRoundedRect(track, radius, radius);

    // At 42 by 26 the track starts at x 2 and the knob is 22 - 4 = 18 wide. Its left edge is then
    // 4 for off, 20 for on and 12 for mixed.
    const qreal knob = track.height() - 2 * knobInset;
    qreal knobLeft = track.left() + knobInset;
    if (state_ == State::on)
        knobLeft = track.right() - knobInset - knob;
    else if (state_ == State::mixed)
        knobLeft = track.center().x() - knob / 2;
    const QRectF knobRect(knobLeft, track.top() + knobInset, knob, knob);
    QColor shade(0, 0, 0, 40);
    painter.setBrush(shade);
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.5f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace kvip
