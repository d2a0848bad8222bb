#pragma once

// A minimal StatusNotifierItem watcher, as a panel registers it on the session bus. It lives on
// its own thread and bus connection, so the program under test can call it with blocking calls.

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace kvip::testing {

class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit FakeStatusNotifierWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}

    bool isHostRegistered() const {
        QMutexLocker lock(&mutex_);
        return hostRegistered_;
    }
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }
    int protocolVersion() const { return 0; }

    // The panel's host comes up after its watcher.
    void registerHost() {
        {
            QMutexLocker lock(&mutex_);
            hostRegistered_ = true;
        }
        Q_EMIT StatusNotifierHostRegistered();
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        {
            QMutexLocker lock(&mutex_);
            items_ << service;
        }
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) { registerHost(); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex mutex_;
    bool hostRegistered_;
    QStringList items_;
};

// Runs a watcher on its own thread and connection until destroyed.
class WatcherOnTheBus {
public:
    explicit WatcherOnTheBus(bool hostRegistered)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                    QStringLiteral("watcher"))),
          watcher_(new FakeStatusNotifierWatcher(hostRegistered)) {
        watcher_->moveToThread(&thread_);
        thread_.start();
        // Registered from the watcher's own thread, where the bus will call it.
        QMetaObject::invokeMethod(
            watcher_,
            [this] {
                connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_,
                                           QDBusConnection::ExportAllContents);
                registered_ =
                    connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~WatcherOnTheBus() {
        connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        // Gone on its own thread before the thread ends: a deleteLater posted there could be
        // left unserved by the ending loop, and the watcher leaked.
        QMetaObject::invokeMethod(
            watcher_, [this] { delete watcher_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }
    bool registered() const { return registered_; }
    // Signals are relayed onto the bus only from the watcher's own thread.
    void registerHost() {
        QMetaObject::invokeMethod(watcher_, &FakeStatusNotifierWatcher::registerHost,
                                  Qt::BlockingQueuedConnection);
    }
    FakeStatusNotifierWatcher& watcher() { return *watcher_; }

private:
    QDBusConnection connection_;
    QThread thread_;
    FakeStatusNotifierWatcher* watcher_;
    bool registered_ = false;
};

} // namespace kvip::testing
