#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace kvip::testing {

// How long a test waits for something at the most: generous, so that a loaded CI machine under
// the sanitizers never runs out of time, since a wait ends as soon as its condition holds.
inline constexpr int waitLimitMs = 30000;

// Serves the event loop until `condition` holds; false when `timeoutMs` passed without it.
// Events are handled the moment they arrive (the figures time them in their handlers), and a
// tick each millisecond checks conditions that change without an event of this thread.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = waitLimitMs) {
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace kvip::testing
