#pragma once

#include <QAbstractButton>
#include <functional>

namespace kvip {

// An on/off switch drawn as a switch. A mixed state counts as off.
class CallbackSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { off, on, mixed };
    CallbackSwitch(bool on, std::function<void(bool)> callback, QWidget* parent = nullptr);
    std::function<void(bool)> callback;

    State state() const { return state_; }
    void setState(State state);
    bool isOn() const { return state_ == State::on; }
    // The switch's action: reports the state, where anything but on counts as off.
    void invoke();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    State state_;
};

} // namespace kvip
