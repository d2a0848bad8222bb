#pragma once

#include "Gesture.hpp"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace kvip::e2e::input {

// Plays relative pointer movements through XTEST at their due times (absolute deadlines, so
// pacing errors do not add up). Returns when the last step has been sent; `afterLast` runs
// right after it, in the same burst (a click while the glow is still up).
void play(const std::vector<Step>& steps, const std::function<void()>& afterLast = {});
// When each step of the most recent play() was sent (steady clock), in step order.
const std::vector<std::chrono::steady_clock::time_point>& sentTimes();
std::chrono::steady_clock::time_point lastStepSent();

// Keys by X keysym name ("Alt_L", "m", "Shift_L"), held through XTEST.
void keyDown(const QString& keysym);
void keyUp(const QString& keysym);
void click(int button = 1);

// Holds keys for the life of the object.
class Held {
public:
    explicit Held(QStringList keysyms);
    ~Held();

private:
    QStringList keysyms_;
};

} // namespace kvip::e2e::input
