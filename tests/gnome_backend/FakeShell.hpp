#pragma once

// A stand-in for the GNOME Shell extension on a private session bus: it owns the extension's
// bus name on a connection of its own, served by a thread of its own (so the program's
// blocking calls get answers), records every call and sends the extension's signals to a
// chosen client.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

namespace kvip::testing {

// One pointer sample and one running application as the extension's signatures (dddu) and
// (sau) carry them.
struct SampleRecord {
    double x = 0;
    double y = 0;
    double timeMs = 0;
    uint mask = 0;
};
struct RunningRecord {
    QString id;
    QList<uint> pids;
};
QDBusArgument& operator<<(QDBusArgument& argument, const SampleRecord& sample);
const QDBusArgument& operator>>(const QDBusArgument& argument, SampleRecord& sample);
QDBusArgument& operator<<(QDBusArgument& argument, const RunningRecord& app);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunningRecord& app);
// Makes both known to QtDBus (done by every FakeShell).
void registerShellTypes();

struct ShellCall {
    QString method;
    QVariantList arguments;
};

class FakeShell {
public:
    FakeShell();
    ~FakeShell();

    // Owns the bus name (again) or gives it up, as enabling or disabling the extension does.
    void appear();
    void vanish();

    // The calls received so far, in order, and the names of those methods alone.
    std::vector<ShellCall> calls() const;
    QStringList methods() const;
    void clearCalls();

    // How a method answers: a reply with these arguments, or an error when `errorName` is set.
    void answer(const QString& method, QVariantList arguments, QString errorName = {});

    // Sends a signal of the extension's interface to `destination` (a unique name).
    void sendSignal(const QString& destination, const QString& member,
                    const QVariantList& arguments);
    void sendSamples(const QString& destination, const std::vector<SampleRecord>& samples);

private:
    class Object;
    QDBusMessage handle(const QDBusMessage& call);
    // Runs `work` on the fake's own thread and waits for it.
    void onOwnThread(const std::function<void()>& work);

    QThread thread_;
    std::unique_ptr<QObject> worker_; // lives on thread_
    std::unique_ptr<Object> object_;
    QString connectionName_;
    mutable QMutex mutex_;
    std::vector<ShellCall> calls_;
    struct Answer {
        QVariantList arguments;
        QString errorName;
    };
    std::map<QString, Answer> answers_;
};

} // namespace kvip::testing

Q_DECLARE_METATYPE(kvip::testing::SampleRecord)
Q_DECLARE_METATYPE(kvip::testing::RunningRecord)
