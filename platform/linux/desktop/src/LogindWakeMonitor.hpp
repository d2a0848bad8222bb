#pragma once

#include "kvip/platform/SystemLog.hpp"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

namespace kvip {

// Wake from sleep, as logind announces it on the system bus: PrepareForSleep(false). QtDBus
// delivers the signal on the thread that owns this object (the main thread).
class LogindWakeMonitor : public QObject {
    Q_OBJECT
public:
    // Without a system bus there are no wake notifications; that is logged once, here.
    explicit LogindWakeMonitor(SystemLog& log);

    void add(std::uint64_t id, std::function<void()> handler) {
        handlers_.emplace(id, std::move(handler));
    }
    void remove(std::uint64_t id) { handlers_.erase(id); }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    std::map<std::uint64_t, std::function<void()>> handlers_;
};

} // namespace kvip
