#pragma once

// A stand-in for the GNOME Shell extension on a private session bus: it owns the extension's
// bus name on a connection of its own, served by a thread of its own (so the program's
// blocking calls get answers), records every call and sends the extension's signals to a
// chosen client. It holds itself to the interface's description (dk.kvip.KvipAI.Shell1.xml),
// as the extension's bus library does: a call of a method the interface lacks, or with other
// arguments, is refused; and what it is told to answer or send that the description does not
// allow is kept in violations(), which every test checks.

#include "kvip/gnome/ShellWireTypes.hpp"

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
    void sendSamples(const QString& destination, const std::vector<gnome::ShellSample>& samples);

    // Each departure from the interface's description, in words.
    QStringList violations() const;
    void clearViolations();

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
    QStringList violations_;
    // From the interface's description: method → (in-signature, out-signature), signal →
    // signature.
    std::map<QString, std::pair<QString, QString>> methods_;
    std::map<QString, QString> signals_;
    QString introspection_;
};

} // namespace kvip::testing
