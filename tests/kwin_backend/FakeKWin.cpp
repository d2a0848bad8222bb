#include "FakeKWin.hpp"

#include "kvip/kwin/ScriptInterface.hpp"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <atomic>

namespace kvip::testing {

namespace {
std::atomic<int> fakeCount{0};
const QString kwinName = QString::fromLatin1(kwin::kwinBusName);
} // namespace

// One virtual object answers for /Scripting and the paths below it, so a newly numbered script
// needs no registration of its own.
class FakeKWin::Scripting : public QDBusVirtualObject {
public:
    explicit Scripting(FakeKWin& kwin) : kwin_(kwin) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // handle() records the call before its reply is sent, so a caller that has its answer also
        // finds the call in scriptingCalls().
        connection.send(handle(message));
        return true;
    }

private:
    QDBusMessage handle(const QDBusMessage& call) {
        QMutexLocker lock(&kwin_.mutex_);
        const QVariantList arguments = call.arguments();
        if (call.path() == QLatin1String("/Scripting") &&
            call.interface() == QLatin1String("org.kde.kwin.Scripting")) {
            if (call.member() == QLatin1String("unloadScript") && call.signature() == "s") {
                const QString name = arguments.at(0).toString();
                kwin_.calls_ << QStringLiteral("unloadScript ") + name;
                // True if the name was loaded. Either way the name is free for loadScript
                // afterwards.
                return call.createReply(kwin_.loaded_.erase(name) > 0);
            }
            if (call.member() == QLatin1String("loadScript") && call.signature() == "ss") {
                const QString name = arguments.at(1).toString();
                kwin_.calls_
                    << QStringLiteral("loadScript %1 %2").arg(arguments.at(0).toString(), name);
                // A name already loaded gives -1 and uses up no script number. With free names the
                // first load gives 1, the next 2.
                if (!kwin_.loaded_.insert(name).second)
                    return call.createReply(-1);
                return call.createReply(kwin_.nextScript_++);
            }
        }
        if (call.path().startsWith(QLatin1String("/Scripting/Script")) &&
            call.interface() == QLatin1String("org.kde.kwin.Script") &&
            call.member() == QLatin1String("run")) {
            kwin_.calls_ << QStringLiteral("run ") + call.path();
            return call.createReply();
        }
        return call.createErrorReply(QDBusError::UnknownMethod, call.member());
    }

    FakeKWin& kwin_;
};

// Returns with both connections opened and the name requested, since onOwnThread blocks: a test
// can look for the owner straight away.
FakeKWin::FakeKWin(std::set<QString> loaded)
    : worker_(std::make_unique<QObject>()), scripting_(std::make_unique<Scripting>(*this)),
      strangerConnection_(QStringLiteral("fake-stranger-%1").arg(++fakeCount)),
      loaded_(std::move(loaded)) {
    worker_->moveToThread(&thread_);
    scripting_->moveToThread(&thread_);
    thread_.start();
    onOwnThread([this] {
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, strangerConnection_);
        connectKWin();
    });
}

FakeKWin::~FakeKWin() {
    onOwnThread([this] {
        QDBusConnection::disconnectFromBus(kwinConnection_);
        QDBusConnection::disconnectFromBus(strangerConnection_);
    });
    // The thread must have ended before the members go: worker_ and scripting_ live on it, and its
    // handlers use the state declared after them.
    thread_.quit();
    thread_.wait();
}

// Must not be called from thread_ itself: a blocking queued call to one's own thread waits for
// ever. Code already running there, such as restart's lambda, calls connectKWin directly.
void FakeKWin::onOwnThread(const std::function<void()>& work) const {
    QMetaObject::invokeMethod(worker_.get(), work, Qt::BlockingQueuedConnection);
}

void FakeKWin::connectKWin() {
    kwinConnection_ = QStringLiteral("fake-kwin-%1-%2").arg(fakeCount.load()).arg(++generation_);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kwinConnection_);
    // The object is registered before the name is taken, so whoever reacts to the new owner finds
    // /Scripting already served.
    bus.registerVirtualObject(QStringLiteral("/Scripting"), scripting_.get(),
                              QDBusConnection::SubPath);
    bus.registerService(kwinName);
}

// The new connection has a new unique name. The recorded calls and the script counter carry on, so
// a script loaded after one earlier load gets number 2.
void FakeKWin::restart() {
    onOwnThread([this] {
        QDBusConnection::disconnectFromBus(kwinConnection_);
        {
            QMutexLocker lock(&mutex_);
            loaded_.clear();
        }
        connectKWin();
    });
}

QString FakeKWin::uniqueName() const {
    QString name;
    onOwnThread([&] { name = QDBusConnection(kwinConnection_).baseService(); });
    return name;
}

QStringList FakeKWin::scriptingCalls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

std::set<QString> FakeKWin::loaded() const {
    QMutexLocker lock(&mutex_);
    return loaded_;
}

int FakeKWin::call(const QString& method, const QVariantList& arguments) {
    return callFrom(kwinConnection_, method, arguments);
}

int FakeKWin::callAsStranger(const QString& method, const QVariantList& arguments) {
    return callFrom(strangerConnection_, method, arguments);
}

void FakeKWin::answerListWindows(const QString& windowsJson) {
    QMutexLocker lock(&mutex_);
    windows_ = windowsJson;
}

int FakeKWin::callFrom(const QString& connection, const QString& method,
                       const QVariantList& arguments) {
    int number = 0;
    {
        // Numbers start at 1. The lock ends before onOwnThread, as the thread may be waiting for
        // it in a handler and would then never reach the work.
        QMutexLocker lock(&mutex_);
        number = ++nextCall_;
    }
    // Captures by value because the finished handler runs after this function has returned. The
    // call itself is on its way by then, so calls made one after another from one connection leave
    // in that order.
    onOwnThread([=, this] {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kwin::scriptBusName), QString::fromLatin1(kwin::scriptObjectPath),
            QString::fromLatin1(kwin::scriptInterface), method);
        message.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(connection).asyncCall(message),
                                                    worker_.get());
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, worker_.get(),
            [=, this](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                std::optional<QString> windows;
                {
                    QMutexLocker lock(&mutex_);
                    // Stored before any Windows call goes out, so a test that sees the effect of
                    // Windows also finds the Poll's reply.
                    replies_[number] = reply;
                    windows = windows_;
                }
                if (method != QLatin1String("Poll") || !windows ||
                    reply.type() != QDBusMessage::ReplyMessage)
                    return;
                const QJsonArray requests =
                    QJsonDocument::fromJson(reply.arguments().at(0).toString().toUtf8()).array();
                for (const QJsonValue& request : requests)
                    if (request[QLatin1String("do")] == QLatin1String("listWindows")) {
                        // The serial ties the list to its request: serial 3 with no windows gives
                        // {"serial": 3, "windows": []}. The window text goes in last, so a percent
                        // sign in it is not taken for a placeholder.
                        const QString list = QStringLiteral("{\"serial\": %1, \"windows\": %2}")
                                                 .arg(request[QLatin1String("serial")].toInteger())
                                                 .arg(*windows);
                        QDBusMessage windowsCall = QDBusMessage::createMethodCall(
                            message.service(), message.path(), message.interface(),
                            QStringLiteral("Windows"));
                        windowsCall.setArguments({list});
                        QDBusConnection(connection).send(windowsCall);
                    }
            });
    });
    return number;
}

// Empty until the answer has arrived. An error answer counts as a reply too, so callers check its
// type.
std::optional<QDBusMessage> FakeKWin::reply(int call) const {
    QMutexLocker lock(&mutex_);
    const auto found = replies_.find(call);
    return found == replies_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace kvip::testing
