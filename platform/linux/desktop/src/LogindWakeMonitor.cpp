/*
 * Subscribes to logind's PrepareForSleep signal and runs the registered handlers on wake. Failure
 * to reach the bus or to connect is only logged: handlers can still be added, but nothing calls
 * them.
 */
#include "LogindWakeMonitor.hpp"

#include <QDBusConnection>
#include <QDBusError>
#include <vector>

namespace kvip {

LogindWakeMonitor::LogindWakeMonitor(SystemLog& log) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        log.log("Kvip AI: no system bus, so no wake notifications: " +
                bus.lastError().message().toStdString());
        return;
    }
    if (!bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                     "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                     SLOT(prepareForSleep(bool))))
        log.log("Kvip AI: cannot follow logind, so no wake notifications: " +
                bus.lastError().message().toStdString());
}

void LogindWakeMonitor::prepareForSleep(bool sleeping) {
    if (sleeping)
        return;
    // A handler may remove observers while the notification runs.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : handlers_)
        ids.push_back(id);
    // Each ID is looked up again just before its call: if handler 1 removes handler 2, 2 is
    // skipped. A handler added under a new ID meanwhile waits for the next wake.
    for (std::uint64_t id : ids)
        if (const auto found = handlers_.find(id); found != handlers_.end()) {
            const auto handler = found->second; // it may remove itself
            handler();
        }
}

} // namespace kvip
