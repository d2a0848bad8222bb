#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

// Serves the event loop until `condition` holds or `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
