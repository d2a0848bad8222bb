/*
 * Runs a chain of D-Bus calls that puts the script into KWin: unloadScript, loadScript, then run
 * on the object that the load reply numbers. Each call starts from the reply to the one before, so
 * load returns at once and the event loop carries the chain on. The shared state is loadingFor_,
 * the owner the latest load was made for; replies and retries that belong to another owner end
 * there. An error reply ends the chain with a log line, except an unknown object while tries
 * remain, which starts it again from the unload.
 */
#include "ScriptLoader.hpp"

#include "ProgramIdentity.hpp"
#include "kvip/kwin/ScriptInterface.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <chrono>

namespace kvip::kwin {

namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString mainFile = QStringLiteral("contents/code/main.js");
// Unloading at quit waits this long at most: KWin takes a few milliseconds.
constexpr int unloadAtQuitMs = 1000;
// A KWin that has just taken its name may not serve its scripting object yet: the first step is
// tried again this often, this many times (2 s in all).
constexpr std::chrono::milliseconds retryDelay{250};
constexpr int retries = 8;

// Addressed to the owner passed in and not to the well-known name, so a call meant for a KWin that
// has gone cannot reach its successor.
QDBusMessage scriptingCall(const QString& owner, const QString& method,
                           const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(owner, scriptingPath, scriptingInterface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

// The empty check keeps a missing folder from turning into "/contents/code/main.js"; the empty
// result is what makes ScriptLoader load nothing.
QString shippedScriptFile() {
    const QString folder = shippedFolder(QStringLiteral("kwin-script"), mainFile);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + mainFile;
}

ScriptLoader::ScriptLoader(KWinOwner& kwin, SystemLog& log, QString scriptFile, QString pluginName,
                           QObject* parent)
    : QObject(parent), kwin_(kwin), log_(log), scriptFile_(std::move(scriptFile)),
      pluginName_(std::move(pluginName)) {
    if (scriptFile_.isEmpty()) {
        log_.log("Kvip AI: KWin-scriptet blev ikke fundet ved programmet; uden det ser "
                 "programmet hverken markøren eller vinduerne");
        return;
    }
    // Connected before the first load, which does nothing when KWin has no owner yet; the change
    // of owner then starts it. Each new owner begins again at attempt 0 with its full number of
    // tries.
    connect(&kwin_, &KWinOwner::ownerChanged, this, [this] { load(0); });
    load(0);
}

ScriptLoader::~ScriptLoader() {
    if (scriptFile_.isEmpty() || kwin_.owner().isEmpty())
        return;
    kwin_.bus().call(scriptingCall(kwin_.owner(), QStringLiteral("unloadScript"), {pluginName_}),
                     QDBus::Block, unloadAtQuitMs);
}

void ScriptLoader::load(int attempt) {
    const QString owner = kwin_.owner();
    // Set even when the owner is empty, so that replies still on their way from the KWin that left
    // no longer match and are dropped.
    loadingFor_ = owner;
    if (owner.isEmpty())
        return;
    QDBusConnection bus = kwin_.bus();
    // Each step waits for the one before: the unload of a leftover must not take the new load.
    const auto then = [this, owner, attempt](const QDBusPendingCall& call, auto next) {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, owner, attempt, watcher, next](QDBusPendingCallWatcher*) {
                    // The watcher is deleted later because this runs inside its own signal.
                    watcher->deleteLater();
                    if (owner != loadingFor_)
                        return;
                    const QDBusMessage reply = watcher->reply();
                    // Attempts 0 to 7 may be followed by another, so one owner gets nine tries at
                    // most, with eight waits of 250 ms between them.
                    if (reply.type() == QDBusMessage::ErrorMessage &&
                        reply.errorName() ==
                            QLatin1String("org.freedesktop.DBus.Error.UnknownObject") &&
                        attempt < retries) {
                        QTimer::singleShot(retryDelay, this, [this, owner, attempt] {
                            // KWin may have changed during the wait; the new owner then has a load
                            // of its own.
                            if (owner == loadingFor_)
                                load(attempt + 1);
                        });
                        return;
                    }
                    if (reply.type() == QDBusMessage::ErrorMessage) {
                        log_.log("Kvip AI: KWin kunne ikke indlæse scriptet " +
                                 scriptFile_.toStdString() + ": " +
                                 reply.errorMessage().toStdString());
                        return;
                    }
                    next(reply);
                });
    };
    // The content of the unload reply is ignored, since having nothing to unload is the usual
    // case. The callbacks hold then by value, because load has returned before the first reply
    // comes.
    then(bus.asyncCall(scriptingCall(owner, QStringLiteral("unloadScript"), {pluginName_})),
         [this, owner, bus, then](const QDBusMessage&) {
             then(bus.asyncCall(scriptingCall(owner, QStringLiteral("loadScript"),
                                              {scriptFile_, pluginName_})),
                  [this, owner, bus, then](const QDBusMessage& loaded) {
                      const QDBusPendingReply<int> id = loaded;
                      // A reply that does not carry an int is invalid, and a negative number
                      // counts as a refusal too; neither names a script object to run.
                      if (!id.isValid() || id.value() < 0) {
                          log_.log("Kvip AI: KWin afviste scriptet " + scriptFile_.toStdString());
                          return;
                      }
                      // An id of 3 gives /Scripting/Script3.
                      const QString path =
                          scriptingPath + QStringLiteral("/Script") + QString::number(id.value());
                      then(bus.asyncCall(QDBusMessage::createMethodCall(
                               owner, path, QStringLiteral("org.kde.kwin.Script"),
                               QStringLiteral("run"))),
                           [this](const QDBusMessage&) { Q_EMIT running(); });
                  });
         });
}

} // namespace kvip::kwin
