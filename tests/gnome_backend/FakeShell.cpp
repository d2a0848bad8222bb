#include "FakeShell.hpp"

#include "kvip/gnome/ShellConnection.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QMetaObject>
#include <atomic>

namespace kvip::testing {

namespace {
std::atomic<int> fakeCount{0};
const QString path = QString::fromLatin1(gnome::shellObjectPath);
const QString interface = QString::fromLatin1(gnome::shellInterface);
const QString name = QString::fromLatin1(gnome::shellBusName);
} // namespace

class FakeShell::Object : public QDBusVirtualObject {
public:
    explicit Object(FakeShell& shell) : shell_(shell) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        connection.send(shell_.handle(message));
        return true;
    }

private:
    FakeShell& shell_;
};

FakeShell::FakeShell()
    : worker_(std::make_unique<QObject>()), object_(std::make_unique<Object>(*this)),
      connectionName_(QStringLiteral("fake-shell-%1").arg(++fakeCount)) {
    registerShellTypes();
    worker_->moveToThread(&thread_);
    object_->moveToThread(&thread_);
    thread_.start();
    onOwnThread([this] {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
        bus.registerVirtualObject(path, object_.get());
    });
    appear();
}

FakeShell::~FakeShell() {
    onOwnThread([this] {
        QDBusConnection bus(connectionName_);
        bus.unregisterObject(path);
        bus.unregisterService(name);
        QDBusConnection::disconnectFromBus(connectionName_);
    });
    thread_.quit();
    thread_.wait();
}

void FakeShell::onOwnThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(worker_.get(), work, Qt::BlockingQueuedConnection);
}

void FakeShell::appear() {
    onOwnThread([this] { QDBusConnection(connectionName_).registerService(name); });
}

void FakeShell::vanish() {
    onOwnThread([this] { QDBusConnection(connectionName_).unregisterService(name); });
}

QDBusMessage FakeShell::handle(const QDBusMessage& call) {
    QMutexLocker lock(&mutex_);
    calls_.push_back(ShellCall{call.member(), call.arguments()});
    const auto found = answers_.find(call.member());
    if (found == answers_.end())
        return call.createReply();
    if (!found->second.errorName.isEmpty())
        return call.createErrorReply(found->second.errorName,
                                     QStringLiteral("refused by the fake"));
    return call.createReply(found->second.arguments);
}

std::vector<ShellCall> FakeShell::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

QStringList FakeShell::methods() const {
    QStringList names;
    for (const ShellCall& call : calls())
        names << call.method;
    return names;
}

void FakeShell::clearCalls() {
    QMutexLocker lock(&mutex_);
    calls_.clear();
}

void FakeShell::answer(const QString& method, QVariantList arguments, QString errorName) {
    QMutexLocker lock(&mutex_);
    answers_[method] = Answer{std::move(arguments), std::move(errorName)};
}

void FakeShell::sendSignal(const QString& destination, const QString& member,
                           const QVariantList& arguments) {
    onOwnThread([&] {
        QDBusMessage message =
            QDBusMessage::createTargetedSignal(destination, path, interface, member);
        message.setArguments(arguments);
        QDBusConnection(connectionName_).send(message);
    });
}

void FakeShell::sendSamples(const QString& destination, const std::vector<SampleRecord>& samples) {
    sendSignal(destination, QStringLiteral("PointerSamples"),
               {QVariant::fromValue(QList<SampleRecord>(samples.begin(), samples.end()))});
}

QDBusArgument& operator<<(QDBusArgument& argument, const SampleRecord& sample) {
    argument.beginStructure();
    argument << sample.x << sample.y << sample.timeMs << sample.mask;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SampleRecord& sample) {
    argument.beginStructure();
    argument >> sample.x >> sample.y >> sample.timeMs >> sample.mask;
    argument.endStructure();
    return argument;
}

void registerShellTypes() {
    qDBusRegisterMetaType<SampleRecord>();
    qDBusRegisterMetaType<QList<SampleRecord>>();
    qDBusRegisterMetaType<RunningRecord>();
    qDBusRegisterMetaType<QList<RunningRecord>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const RunningRecord& app) {
    argument.beginStructure();
    argument << app.id << app.pids;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunningRecord& app) {
    argument.beginStructure();
    argument >> app.id >> app.pids;
    argument.endStructure();
    return argument;
}

} // namespace kvip::testing
