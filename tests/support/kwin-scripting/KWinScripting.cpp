/*
 * Runs JavaScript inside KWin and brings its value back: evaluate() writes a temporary script, has
 * KWin load and start it, and waits until the script has called Report over the session bus. The
 * two meet in reports_, keyed by a token unique to each run of the object. The constructor
 * registers the object under probePath, so a script has somewhere to answer.
 */
#include "KWinScripting.hpp"

#include "kvip/testsupport/Wait.hpp"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QTemporaryFile>

namespace kvip::testing {

namespace {

const QString probePath = QStringLiteral("/dk/kvip/test/KWinProbe");
const QString probeInterface = QStringLiteral("dk.kvip.test.KWinProbe");

} // namespace

QDBusInterface kwinScriptingInterface() {
    return QDBusInterface(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                          QStringLiteral("org.kde.kwin.Scripting"));
}

// JSON escaping keeps quotes and backslashes from ending the literal early: a"b becomes "a\"b",
// outer quotes included.
QString javaScriptString(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

KWinScripting::KWinScripting() {
    QDBusConnection::sessionBus().registerObject(probePath, probeInterface, this,
                                                 QDBusConnection::ExportScriptableSlots);
}

KWinScripting::~KWinScripting() {
    QDBusConnection::sessionBus().unregisterObject(probePath);
}

void KWinScripting::Report(const QString& token, const QString& json) {
    reports_[token] = json.toStdString();
}

std::optional<nlohmann::json> KWinScripting::evaluate(const std::string& expression) {
    const QString token = QStringLiteral("kvip-test-probe-%1").arg(next_++);
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kvip-probe-XXXXXX.js")));
    if (!file.open())
        return std::nullopt;
    // Unique bus names reach this connection as well as a well-known one would.
    const QString self = QDBusConnection::sessionBus().baseService();
    // One arg() call fills all five places in a single pass, so a "%2" inside the expression stays
    // as it is. JSON.stringify gives undefined for an undefined value, which is sent as 'null'.
    const QString script =
        QStringLiteral(
            "let value;\n"
            "try { value = JSON.stringify((() => (%1))()); }\n"
            "catch (e) { value = JSON.stringify({error: String(e)}); }\n"
            "callDBus(%2, %3, %4, 'Report', %5, value === undefined ? 'null' : value);\n")
            .arg(QString::fromStdString(expression), javaScriptString(self),
                 javaScriptString(probePath), javaScriptString(probeInterface),
                 javaScriptString(token));
    file.write(script.toUtf8());
    // KWin reads the file by name from another process, so the text must have left the buffer
    // before loadScript.
    file.flush();

    auto kwin = kwinScriptingInterface();
    const QDBusReply<int> id = kwin.call(QStringLiteral("loadScript"), file.fileName(), token);
    if (!id.isValid() || id.value() < 0)
        return std::nullopt;
    // Started through /Scripting, not its own /Scripting/Script<N>: KWin hands an unloaded
    // script's number to the next one while the old object may still be on the bus.
    kwin.call(QStringLiteral("start"));
    const bool answered = waitUntil([&] { return reports_.count(token) > 0; }, 10000);
    // Unloads after a timeout too, before the early return.
    kwin.call(QStringLiteral("unloadScript"), token);
    if (!answered)
        return std::nullopt;
    const std::string text = reports_[token];
    reports_.erase(token);
    // With exceptions off, bad text gives a discarded value; a JSON null is a valid answer and is
    // returned as one.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace kvip::testing
