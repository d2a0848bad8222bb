/*
 * Plays a D-Bus service whose replies the tests choose, checking all traffic against an XML
 * interface description. The constructor parses that description into signature tables, sets a few
 * standing answers, and only then starts the thread that holds the bus connection. Incoming calls
 * arrive on that thread through Object and end in handle(), which checks, records and answers
 * them, while tests set answers and read records from their own thread. One mutex guards what both
 * sides touch. Bus work is handed to the service thread by a blocking call, so it must not be
 * started with the mutex held.
 */
#include "FakeShell.hpp"

#include "kvip/gnome/ShellConnection.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QFile>
#include <QMetaObject>
#include <QXmlStreamReader>
#include <atomic>
#include <stdexcept>

namespace kvip::testing {

namespace {
// Gives each fake its own connection name. connectToBus() returns the existing connection when a
// name is reused, so two fakes in one process would otherwise share one connection and one unique
// name.
std::atomic<int> fakeCount{0};
const QString path = QString::fromLatin1(gnome::shellObjectPath);
const QString interface = QString::fromLatin1(gnome::shellInterface);
const QString name = QString::fromLatin1(gnome::shellBusName);

// The D-Bus signature of arguments as QtDBus would send them.
QString signatureOf(const QVariantList& arguments) {
    // Joins the arguments' type codes in order: a string and a bool give "sb", an empty list gives
    // the empty signature.
    QString signature;
    for (const QVariant& argument : arguments)
        signature += QString::fromLatin1(QDBusMetaType::typeToSignature(argument.metaType()));
    return signature;
}
} // namespace

class FakeShell::Object : public QDBusVirtualObject {
public:
    explicit Object(FakeShell& shell) : shell_(shell) {}
    QString introspect(const QString&) const override { return shell_.introspection_; }
    // A false return hands the message back to QtDBus, so calls to other interfaces, such as
    // introspection, stay out of the records. Otherwise the reply is always sent here, errors
    // included, because true tells QtDBus the message is dealt with.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != interface)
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
    // Must come before the answer() calls below: they compute signatures, and QtDBus knows those
    // of custom types only after registration.
    gnome::registerShellWireTypes();
    QFile xml(QStringLiteral(KVIP_GNOME_INTERFACE_XML));
    if (!xml.open(QIODevice::ReadOnly))
        throw std::runtime_error("no interface description at " KVIP_GNOME_INTERFACE_XML);
    const QString text = QString::fromUtf8(xml.readAll());
    const auto start = text.indexOf(QLatin1String("<interface "));
    const auto end = text.indexOf(QLatin1String("</interface>"));
    // Keeps the interface element alone, since QtDBus puts the enclosing node around what
    // introspect() returns. The 12 is the length of "</interface>", so the closing tag is
    // included.
    introspection_ = text.mid(start, end + 12 - start);
    QXmlStreamReader reader(text);
    // The member opened last, to which the arg elements that follow belong. This works because
    // args are nested inside their method or signal.
    QString member;
    bool isSignal = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == QLatin1String("method") || reader.name() == QLatin1String("signal")) {
            member = attributes.value(QLatin1String("name")).toString();
            isSignal = reader.name() == QLatin1String("signal");
            // The bare lookup creates an entry with empty signatures, so a member without
            // arguments still counts as described.
            if (isSignal)
                signals_[member];
            else
                methods_[member];
        } else if (reader.name() == QLatin1String("arg")) {
            const QString type = attributes.value(QLatin1String("type")).toString();
            if (isSignal)
                signals_[member] += type;
            else if (attributes.value(QLatin1String("direction")) == QLatin1String("out"))
                methods_[member].second += type;
            else
                methods_[member].first += type;
        }
    }
    // What the extension answers by itself, until a test says otherwise.
    answer(QStringLiteral("GetVersion"), {QVariant::fromValue(gnome::shellInterfaceVersion)});
    answer(QStringLiteral("GetFrontApp"), {QString()});
    answer(QStringLiteral("GetRunningApps"),
           {QVariant::fromValue(QList<gnome::ShellRunningApp>())});
    answer(QStringLiteral("ActivateApp"), {false});
    // Both objects have to move before the thread starts serving: worker_ so that onOwnThread()
    // runs its work there, object_ so that calls are handled there while the test's thread is
    // blocked.
    worker_->moveToThread(&thread_);
    object_->moveToThread(&thread_);
    thread_.start();
    onOwnThread([this] {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
        bus.registerVirtualObject(path, object_.get());
    });
    // The name is taken last, so a client that sees it appear finds the object already registered.
    appear();
}

FakeShell::~FakeShell() {
    // Runs while the thread still has an event loop; after quit() the blocking call would never
    // return. Unregistering the object first also ends its calls before object_ is destroyed with
    // the other members.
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
    // Calling this from thread_ itself would deadlock, as the blocked thread is the one that
    // should run the work.
    QMetaObject::invokeMethod(worker_.get(), work, Qt::BlockingQueuedConnection);
}

void FakeShell::appear() {
    // The result is not looked at: if another connection owns the name, this fake simply goes
    // without it but can still send signals from its unique name.
    onOwnThread([this] { QDBusConnection(connectionName_).registerService(name); });
}

void FakeShell::vanish() {
    // Only the name goes. The connection, the object, the answers and the recorded calls remain,
    // so appear() resumes with the same state.
    onOwnThread([this] { QDBusConnection(connectionName_).unregisterService(name); });
}

// Runs on thread_. Calls that fail the two checks are refused before being recorded, so calls_
// holds well-formed calls only, including those that are then answered with an error.
QDBusMessage FakeShell::handle(const QDBusMessage& call) {
    QMutexLocker lock(&mutex_);
    const auto method = methods_.find(call.member());
    if (method == methods_.end())
        return call.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("No method %1").arg(call.member()));
    if (call.signature() != method->second.first)
        return call.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)")
                .arg(call.member(), method->second.first, call.signature()));
    calls_.push_back(ShellCall{call.member(), call.arguments()});
    const auto found = answers_.find(call.member());
    if (found == answers_.end()) {
        // A method that returns nothing needs no answer set: the empty reply is correct for it.
        // One that should return something gets the empty reply too, but is noted as a violation.
        if (!method->second.second.isEmpty())
            violations_ << QStringLiteral("%1 was called, with no answer of the form (%2) set")
                               .arg(call.member(), method->second.second);
        return call.createReply();
    }
    if (!found->second.errorName.isEmpty())
        return call.createErrorReply(found->second.errorName,
                                     QStringLiteral("refused by the fake"));
    return call.createReply(found->second.arguments);
}

std::vector<ShellCall> FakeShell::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

// Takes no lock itself because calls() does, and the mutex is not recursive.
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
    const auto described = methods_.find(method);
    // A mismatch is noted but the answer is stored all the same, replacing any earlier one.
    // Arguments are not checked when an error name is given, since the error is sent instead of
    // them.
    if (described == methods_.end())
        violations_ << QStringLiteral("an answer for %1, which the interface lacks").arg(method);
    else if (errorName.isEmpty() && signatureOf(arguments) != described->second.second)
        violations_ << QStringLiteral("%1 answers (%2), not (%3)")
                           .arg(method, described->second.second, signatureOf(arguments));
    answers_[method] = Answer{std::move(arguments), std::move(errorName)};
}

void FakeShell::sendSignal(const QString& destination, const QString& member,
                           const QVariantList& arguments) {
    {
        // The scope releases the mutex before onOwnThread(). Held any longer, it could deadlock:
        // this thread would wait for thread_ while thread_ waits in handle() for the mutex. A
        // signal that breaks the description is noted and still sent.
        QMutexLocker lock(&mutex_);
        const auto described = signals_.find(member);
        if (described == signals_.end())
            violations_ << QStringLiteral("a signal %1, which the interface lacks").arg(member);
        else if (signatureOf(arguments) != described->second)
            violations_ << QStringLiteral("%1 carries (%2), not (%3)")
                               .arg(member, described->second, signatureOf(arguments));
    }
    onOwnThread([&] {
        QDBusMessage message =
            QDBusMessage::createTargetedSignal(destination, path, interface, member);
        message.setArguments(arguments);
        QDBusConnection(connectionName_).send(message);
    });
}

void FakeShell::sendSamples(const QString& destination,
                            const std::vector<gnome::ShellSample>& samples) {
    // All the samples travel as one argument, a single array, so one call here is one signal
    // however many samples it has.
    sendSignal(destination, QStringLiteral("PointerSamples"),
               {QVariant::fromValue(QList<gnome::ShellSample>(samples.begin(), samples.end()))});
}

QStringList FakeShell::violations() const {
    QMutexLocker lock(&mutex_);
    return violations_;
}

void FakeShell::clearViolations() {
    QMutexLocker lock(&mutex_);
    violations_.clear();
}

} // namespace kvip::testing
