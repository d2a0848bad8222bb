/*
 * Asks KWin about its windows by script: run() writes a script file, has KWin load and start it
 * over D-Bus, and waits for the script to call report() on this object. reported_ carries the
 * answer from that slot back to run(). The object must therefore be on the session bus before the
 * first look.
 */
#include "KWinProbe.hpp"

#include "kvip/testsupport/Wait.hpp"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QJsonDocument>

namespace kvip::testing {

namespace {

constexpr char probePath[] = "/dk/kvip/test/KWinProbe";

// The script's end: it reports the windows to %1 (the probe's unique bus name) at %2 (its path).
constexpr char reportScript[] = R"(
const windows = workspace.stackingOrder.map(w => ({
    app: w.desktopFileName, caption: w.caption, pid: w.pid, layer: w.layer,
    active: w === workspace.activeWindow, x: w.frameGeometry.x, y: w.frameGeometry.y,
    width: w.frameGeometry.width, height: w.frameGeometry.height}));
callDBus("%1", "%2", "dk.kvip.test.KWinProbe", "report", JSON.stringify(windows));
)";

QDBusInterface scripting() {
    return QDBusInterface(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                          QStringLiteral("org.kde.kwin.Scripting"));
}

} // namespace

// The path is fixed and a connection holds one object per path, so a process keeps one probe at a
// time.
KWinProbe::KWinProbe() {
    QDBusConnection::sessionBus().registerObject(QString::fromLatin1(probePath), this,
                                                 QDBusConnection::ExportAllSlots);
}

KWinProbe::~KWinProbe() {
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(probePath));
}

// Text that is no JSON array becomes an empty array, which still counts as an answer.
void KWinProbe::report(const QString& windows) {
    reported_ = QJsonDocument::fromJson(windows.toUtf8()).array();
}

std::optional<QJsonArray> KWinProbe::windows() {
    return run({});
}

// The id travels as a one-element JSON array, which escapes quotes and backslashes for the script:
// foo becomes ["foo"], and [0] takes it out again.
std::optional<QJsonArray> KWinProbe::activate(const QString& appID) {
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{appID}).toJson());
    return run(QStringLiteral("for (const w of workspace.windowList())\n"
                              "    if (w.desktopFileName === %1[0]) workspace.activeWindow = w;\n")
                   .arg(quoted));
}

std::optional<QJsonArray> KWinProbe::run(const QString& body) {
    const QString path = folder_.filePath(QStringLiteral("probe.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // arg() fills in the report part alone, so a percent sign in `body` stays as it is.
    file.write((body + QString::fromLatin1(reportScript)
                           .arg(QDBusConnection::sessionBus().baseService(),
                                QString::fromLatin1(probePath)))
                   .toUtf8());
    // Closing flushes the text, so KWin reads a whole script.
    file.close();
    // Cleared before the script starts, or the wait below would end at once on the previous look's
    // answer.
    reported_.reset();
    const QString name = QStringLiteral("kvip-test-probe-%1").arg(++looks_);
    QDBusReply<int> id = scripting().call(QStringLiteral("loadScript"), path, name);
    if (!id.isValid() || id.value() < 0)
        return std::nullopt;
    // Loading does not start a script; its own object does, so id 3 is run at /Scripting/Script3.
    QDBusInterface(QStringLiteral("org.kde.KWin"),
                   QStringLiteral("/Scripting/Script%1").arg(id.value()),
                   QStringLiteral("org.kde.kwin.Script"))
        .call(QStringLiteral("run"));
    waitUntil([&] { return reported_.has_value(); });
    scripting().call(QStringLiteral("unloadScript"), name);
    return reported_;
}

} // namespace kvip::testing
