/*
 * Keeps the unique name of the connection that owns KWin's bus name. It is asked for once at
 * construction and afterwards follows the watcher through changeTo(), which signals only a real
 * change.
 */
#include "KWinOwner.hpp"

#include "kvip/kwin/ScriptInterface.hpp"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace kvip::kwin {

namespace {

QString currentOwner(const QDBusConnection& bus) {
    const QDBusConnectionInterface* interface = bus.isConnected() ? bus.interface() : nullptr;
    if (!interface)
        return {};
    const QDBusReply<QString> owner = interface->serviceOwner(QString::fromLatin1(kwinBusName));
    return owner.isValid() ? owner.value() : QString();
}

} // namespace

KWinOwner::KWinOwner(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus),
      watcher_(new QDBusServiceWatcher(QString::fromLatin1(kwinBusName), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(
        watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { changeTo(newOwner); });
    // Asked after the watcher is connected, so a change in between still arrives as a signal. This
    // first value emits no ownerChanged(); users read owner() themselves.
    owner_ = currentOwner(bus_);
}

void KWinOwner::changeTo(const QString& owner) {
    if (owner == owner_)
        return;
    owner_ = owner;
    Q_EMIT ownerChanged();
}

} // namespace kvip::kwin
