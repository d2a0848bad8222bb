/*
 * Serves the D-Bus object through which the KWin script and the program talk. The script reports
 * by calling methods, which become Qt signals once the caller and the text are checked. The
 * program cannot call the script, so request() queues work that leaves as the reply to a Poll held
 * open for it. Hello must come before Poll, and a new Hello or another KWin owner clears the queue
 * and the held poll.
 */
#include "ScriptBridge.hpp"

#include "ScriptBridgeAdaptor.h"
#include "kvip/kwin/ScriptInterface.hpp"

#include <QDBusConnectionInterface>
#include <QJsonDocument>

namespace kvip::kwin {

ScriptBridge::ScriptBridge(KWinOwner& kwin, SystemLog& log, std::chrono::milliseconds renewal,
                           QObject* parent)
    : QObject(parent), kwin_(kwin), log_(log) {
    new ScriptBridgeAdaptor(this);
    QDBusConnection bus = kwin_.bus();
    // The object is registered before the name, so a caller that finds the name also finds the
    // object.
    serving_ = bus.registerObject(QString::fromLatin1(scriptObjectPath), this,
                                  QDBusConnection::ExportAdaptors) &&
               bus.registerService(QString::fromLatin1(scriptBusName));
    if (!serving_)
        log_.log(std::string("Kvip AI: kan ikke tage navnet ") + scriptBusName +
                 " på sessionsbussen; KWin-scriptet kan ikke nå programmet: " +
                 bus.lastError().message().toStdString());
    renewal_.setSingleShot(true);
    renewal_.setInterval(renewal);
    connect(&renewal_, &QTimer::timeout, this, &ScriptBridge::answerPoll);
    connect(&kwin_, &KWinOwner::ownerChanged, this, &ScriptBridge::kwinChanged);
}

ScriptBridge::~ScriptBridge() {
    QDBusConnection bus = kwin_.bus();
    if (serving_)
        bus.unregisterService(QString::fromLatin1(scriptBusName));
    bus.unregisterObject(QString::fromLatin1(scriptObjectPath));
}

// Works only inside a D-Bus call, since message() is the call being handled. Each refused call
// gets an error reply, but only the first is logged, so repeated calls cannot fill the log. With
// no KWin running the owner is empty and every caller is refused.
bool ScriptBridge::fromKWin() {
    if (!kwin_.owner().isEmpty() && message().service() == kwin_.owner())
        return true;
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("Kun KWin må kalde %1").arg(QLatin1String(scriptInterface)));
    if (!refusalLogged_) {
        refusalLogged_ = true;
        log_.log("Kvip AI: afviste et kald af " + message().member().toStdString() + " fra " +
                 message().service().toStdString() + ", som ikke er KWin");
    }
    return false;
}

void ScriptBridge::refuseMalformed(const char* method) {
    sendErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("%1: ikke på den form grænsefladen giver").arg(QLatin1String(method)));
}

void ScriptBridge::kwinChanged() {
    // The old KWin's calls die with its connection: nothing to answer.
    heldPoll_.reset();
    renewal_.stop();
    pending_ = QJsonArray();
    // Cleared before the signal, so a listener that calls request() from it gets false. Without an
    // earlier Hello there is nothing to announce.
    if (present_) {
        present_ = false;
        Q_EMIT scriptGone();
    }
}

bool ScriptBridge::request(const QJsonObject& request) {
    if (!present_)
        return false;
    // With a poll held, the request leaves at once as an array of one. Three requests made between
    // polls wait and leave together as an array of three.
    pending_.append(request);
    if (heldPoll_)
        answerPoll();
    return true;
}

// Reached from request(), from Poll() with work waiting, and from the renewal timer. On the timer
// the queue is empty, so the reply is "[]" and ends the wait.
void ScriptBridge::answerPoll() {
    renewal_.stop();
    if (!heldPoll_)
        return;
    const QString requests =
        QString::fromUtf8(QJsonDocument(pending_).toJson(QJsonDocument::Compact));
    pending_ = QJsonArray();
    kwin_.bus().send(heldPoll_->createReply(requests));
    heldPoll_.reset();
}

void ScriptBridge::Hello(const QString& script) {
    if (!fromKWin())
        return;
    const auto version = scriptVersionOfWire(script);
    if (!version) {
        refuseMalformed("Hello");
        return;
    }
    if (*version != scriptInterfaceVersion) {
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("programmet taler version %1").arg(scriptInterfaceVersion));
        log_.log("Kvip AI: et KWin-script af version " + std::to_string(*version) +
                 " meldte sig; programmet taler version " + std::to_string(scriptInterfaceVersion));
        return;
    }
    // A script that starts again (loaded anew into the same KWin) asks for everything again.
    heldPoll_.reset();
    renewal_.stop();
    pending_ = QJsonArray();
    // Set after the queue is emptied and before the signal, so requests made by listeners of
    // scriptStarted() are accepted and kept.
    present_ = true;
    Q_EMIT scriptStarted();
}

QString ScriptBridge::Poll() {
    if (!fromKWin())
        return {};
    if (!present_) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Hello først"));
        return {};
    }
    // One poll is held at a time: a newer one means the script stopped waiting for the older.
    if (heldPoll_) {
        const QDBusMessage older = *heldPoll_;
        heldPoll_.reset();
        kwin_.bus().send(older.createReply(QStringLiteral("[]")));
    }
    // Tells Qt not to send the return value as the reply; the empty string returned below is
    // dropped, and answerPoll() replies later from the stored message.
    setDelayedReply(true);
    heldPoll_ = message();
    if (pending_.isEmpty())
        renewal_.start();
    else
        answerPoll();
    return {};
}

void ScriptBridge::PointerSamples(const QString& samples) {
    if (!fromKWin())
        return;
    // Text that does not parse emits nothing and gets an InvalidArgs error; Activated and Windows
    // do the same.
    if (const auto parsed = samplesOfWire(samples))
        Q_EMIT pointerSamples(*parsed);
    else
        refuseMalformed("PointerSamples");
}

void ScriptBridge::FrontApp(const QString& app) {
    // Passed on as received: unlike the other reports, this one has no form to check here.
    if (fromKWin())
        Q_EMIT frontAppChanged(app);
}

void ScriptBridge::Activated(const QString& outcome) {
    if (!fromKWin())
        return;
    if (const auto parsed = activationOfWire(outcome))
        Q_EMIT activated(*parsed);
    else
        refuseMalformed("Activated");
}

void ScriptBridge::Windows(const QString& list) {
    if (!fromKWin())
        return;
    if (const auto parsed = windowListOfWire(list))
        Q_EMIT windowsListed(*parsed);
    else
        refuseMalformed("Windows");
}

} // namespace kvip::kwin
