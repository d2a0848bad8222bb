#include "controls/CallbackSlider.hpp"

#include <QHBoxLayout>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace kvip {

namespace {
// The knob moves in steps of 1/1000, so every value it reports is a three-decimal number such
// as 102.5 or 1.15 exactly as written, which the tuning rows' step rounding relies on.
constexpr double ticksPerUnit = 1000.0;

int ticks(double value) {
    return static_cast<int>(std::llround(value * ticksPerUnit));
}
} // namespace

CallbackSlider::CallbackSlider(double minimum, double maximum, double value,
                               std::function<void(double)> callback, QWidget* parent)
    : QWidget(parent), callback(std::move(callback)), minimum_(minimum), maximum_(maximum),
      slider_(new QSlider(Qt::Horizontal, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    setFocusProxy(slider_);
    slider_->setRange(ticks(minimum), ticks(maximum));
    slider_->setValue(ticks(value));
    slider_->setTracking(true); // report while the knob moves
    connect(slider_, &QSlider::valueChanged, this, [this] {
        if (this->callback)
            this->callback(doubleValue());
    });
}

double CallbackSlider::doubleValue() const {
    return slider_->value() / ticksPerUnit;
}

void CallbackSlider::setDoubleValueAsUser(double value) {
    const int position = std::clamp(ticks(value), slider_->minimum(), slider_->maximum());
    if (position == slider_->value()) {
        if (callback)
            callback(doubleValue());
        return;
    }
    slider_->setValue(position);
}

} // namespace kvip
