#pragma once

#include "kvip/fakes/FakePlatform.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace kvip::testing {

// Where the fake workspace says an application with this ID is installed.
inline std::string desktopEntry(const std::string& id) {
    return "/usr/share/applications/" + id + ".desktop";
}

// Runs the event loop until `done` holds or a generous deadline passes; returns `done()`.
template <class Condition> bool processEventsUntil(Condition done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

} // namespace kvip::testing
