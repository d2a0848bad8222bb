#pragma once

#include "kvip/platform/SystemLog.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"

#include <QObject>
#include <chrono>
#include <functional>

namespace kvip {

// Says when to make the tray icon. Qt chooses between a StatusNotifierItem (D-Bus) and an
// XEmbed tray once, when the first tray icon is made, so the icon must not be made before a
// panel that started with the session is ready: at once when a StatusNotifierItem host is
// registered with the watcher on the session bus; at once too when an XEmbed tray is already
// there or no session bus is connected (Qt then can only embed); else when `grace` has passed
// (a panel still starting, or no tray at all: then one log line, and the program runs on).
class TrayHost : public QObject {
    Q_OBJECT
public:
    TrayHost(SystemLog* log, const SystemTrayProbe* probe, std::chrono::milliseconds grace,
             QObject* parent = nullptr);

    // Runs once.
    std::function<void()> onReady;
    bool ready() const { return ready_; }

private Q_SLOTS:
    void hostRegistered();

private:
    void askWatcher();
    void gracePassed();
    void becomeReady();

    SystemLog* log_;
    bool ready_ = false;
};

} // namespace kvip
