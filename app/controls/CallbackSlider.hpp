#pragma once

#include <QWidget>
#include <functional>

class QSlider;

namespace kvip {

// A continuous slider over doubles; reports the raw value on every move.
class CallbackSlider : public QWidget {
    Q_OBJECT
public:
    CallbackSlider(double minimum, double maximum, double value,
                   std::function<void(double)> callback, QWidget* parent = nullptr);
    std::function<void(double)> callback;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double doubleValue() const;
    // Moves the knob as the user would: the callback runs with the new value.
    void setDoubleValueAsUser(double value);
    QSlider* slider() const { return slider_; }

private:
    double minimum_;
    double maximum_;
    QSlider* slider_;
};

} // namespace kvip
