#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace kvip::kwin {

// Follows which connection owns org.kde.KWin: KWin's own, while it runs. A restarted KWin is a
// new owner; only the current owner may call the program's bridge, and the script is loaded
// into each owner anew.
class KWinOwner : public QObject {
    Q_OBJECT
public:
    explicit KWinOwner(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                       QObject* parent = nullptr);

    // KWin's unique name, empty while none owns the name.
    const QString& owner() const { return owner_; }
    QDBusConnection bus() const { return bus_; }

Q_SIGNALS:
    // The name has another owner (empty: none); owner() tells the new one.
    void ownerChanged();

private:
    void changeTo(const QString& owner);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    QString owner_;
};

} // namespace kvip::kwin
