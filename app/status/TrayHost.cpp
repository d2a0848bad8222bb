/*
 * Waits for a sign that a tray can take the icon, then calls the owner back. The constructor
 * either queues an immediate finish or listens for the watcher, listens for a host, asks the
 * watcher and starts the grace timer. Each route ends in becomeReady, where one flag lets the
 * first arrival through and drops the later ones.
 */
#include "status/TrayHost.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kvip {

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TrayHost::TrayHost(SystemLog* log, const SystemTrayProbe* probe, std::chrono::milliseconds grace,
                   QObject* parent)
    : QObject(parent), log_(log) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || (probe && probe->embeddingTrayPresent())) {
        // Queued, so that the owner has set onReady.
        QTimer::singleShot(0, this, &TrayHost::gracePassed);
        return;
    }
    auto* watcher = new QDBusServiceWatcher(watcherService, bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
    // A watcher that starts later is asked again, since the first question may have found none.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHost::askWatcher);
    // A panel may register its watcher before its host.
    bus.connect(watcherService, watcherPath, watcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    // Asked after subscribing, so that a host registering in between is still noticed.
    askWatcher();
    QTimer::singleShot(grace, this, &TrayHost::gracePassed);
}

void TrayHost::askWatcher() {
    // Asked without blocking: the watcher may be slow, or this very process.
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // An error or a "no" ends nothing: a later signal or the grace timer still can.
                if (!reply.isError() && reply.value().variant().toBool())
                    becomeReady();
            });
}

void TrayHost::hostRegistered() {
    becomeReady();
}

void TrayHost::gracePassed() {
    // The timer is not stopped when a host turns up early, so this check also keeps the log line
    // from appearing then.
    if (ready_)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable() && log_)
        log_->log("Kvip AI: no system tray; run kvip-ai again to open the settings");
    becomeReady();
}

void TrayHost::becomeReady() {
    if (ready_)
        return;
    // Set before the callback, so that ready() is already true inside it and a nested call returns
    // at once.
    ready_ = true;
    if (onReady)
        onReady();
}

} // namespace kvip
