/*
 * Sets up and inspects what the tests run against: the kvip-ai process, test applications with
 * their desktop entries, and the settings file. A test installs entries and writes settings first,
 * then constructs a KvipAI and calls waitUntilReady(), since the constructor returns before
 * start-up has finished. Paths are worked out from environment variables on each call. Test
 * applications report through a pid file, which installTestApp() clears and TestApp::pids() reads.
 */
#include "Session.hpp"

#include "Desktop.hpp"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>

namespace kvip::e2e {

QStringList TestApp::pids() const {
    QFile file(pidFile);
    // No file counts as no starts. Skipping empty parts drops the piece after the final newline,
    // so "12\n34\n" gives two entries.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

KvipAI::KvipAI(QStringList arguments) {
    process_.setProgram(session::kvipBinary());
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start();
    // A failed start is not reported here; it shows as running() being false, which makes
    // waitUntilReady() return false.
    process_.waitForStarted();
}

// SIGTERM first, then SIGKILL if the process is still there after waitForExit()'s default of 10 s.
// Tests rely on this to end one copy at the close of a block before starting the next.
KvipAI::~KvipAI() {
    if (running()) {
        terminate();
        if (!waitForExit()) {
            kill();
        }
    }
}

bool KvipAI::waitUntilReady(int timeoutMs) {
    return waitUntil(
               [this] {
                   // A process that has ended stops the wait at once instead of using up the
                   // timeout; the running() check after waitUntil() turns that into false.
                   if (!running()) {
                       return true; // reported by the caller's checks
                   }
                   QLocalSocket probe;
                   probe.connectToServer(session::runtimeSocket());
                   return probe.waitForConnected(200);
               },
               timeoutMs) &&
           running();
}

void KvipAI::terminate() {
    process_.terminate();
}

void KvipAI::kill() {
    process_.kill();
}

bool KvipAI::waitForExit(int timeoutMs) {
    return waitUntil([this] { return !running(); }, timeoutMs);
}

QString KvipAI::errorOutput() {
    // Reading empties the buffer, so a second call returns only what was written since.
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

namespace session {

namespace {

QString required(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    // An unset variable and an empty one are treated alike. qFatal() ends the test program, so no
    // caller gets an empty path.
    if (value.isEmpty()) {
        qFatal("%s is not set: run the suite through CTest", variable);
    }
    return value;
}

QString xdg(const char* variable, QStandardPaths::StandardLocation location) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QStandardPaths::writableLocation(location) : value;
}

// Wraps a value in an object whose single key names its type: typed("bool", true) gives {"bool":
// true}. The settings file stores its values in this form.
nlohmann::json typed(const char* type, nlohmann::json value) {
    return {{type, std::move(value)}};
}

} // namespace

QString kvipBinary() {
    return required("KVIP_AI");
}
QString testAppBinary() {
    return required("KVIP_TEST_APP");
}
QString replayBinary() {
    return required("KVIP_REPLAY");
}

QString settingsPath() {
    return xdg("XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kvip-ai/settings.json");
}

QString autostartDirectory() {
    return xdg("XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString runtimeSocket() {
    return required("XDG_RUNTIME_DIR") + QStringLiteral("/kvip-ai.socket");
}

namespace {

void writeEntry(const QString& id, const QString& keys) {
    const QString data = xdg("XDG_DATA_HOME", QStandardPaths::GenericDataLocation);
    QDir().mkpath(data + QStringLiteral("/applications"));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a running program
    // does not read a half-written entry.
    QSaveFile entry(data + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    entry.open(QIODevice::WriteOnly);
    entry.write(
        (QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(id) + keys).toUtf8());
    entry.commit();
}

} // namespace

TestApp installTestApp(const QString& id) {
    TestApp app{id, desktop::outputDirectory() + QLatin1Char('/') + id + QStringLiteral(".pids")};
    // Starts recorded by an earlier test with the same id must not count in this one.
    QFile::remove(app.pidFile);
    // The id serves as instance, class, title and StartupWMClass alike, which lets a window be
    // matched to this entry.
    writeEntry(id, QStringLiteral("Exec=%2 --instance %1 --class %1 --title %1 --pid-file %3\n"
                                  "StartupWMClass=%1\n"
                                  "StartupNotify=true\n")
                       .arg(id, testAppBinary(), app.pidFile));
    return app;
}

void installEntry(const QString& id, const QString& exec) {
    writeEntry(id, QStringLiteral("Exec=") + exec + QLatin1Char('\n'));
}

// The caller owns the process and must keep the pointer as long as the window is needed:
// destroying a QProcess kills what it runs.
std::unique_ptr<QProcess> startTestApp(const TestApp& app) {
    auto process = std::make_unique<QProcess>();
    process->start(testAppBinary(),
                   {QStringLiteral("--instance"), app.id, QStringLiteral("--class"), app.id,
                    QStringLiteral("--title"), app.id, QStringLiteral("--pid-file"), app.pidFile});
    process->waitForStarted();
    return process;
}

void writeSettings(const Settings& settings) {
    nlohmann::json values = nlohmann::json::object();
    values["initialized"] = typed("bool", settings.initialized);
    // An unset optional leaves its key out of the file, so the program meets a missing value
    // rather than a default chosen here.
    if (settings.enabled) {
        values["enabled"] = typed("bool", *settings.enabled);
    }
    if (settings.glowEnabled) {
        values["glowEnabled"] = typed("bool", *settings.glowEnabled);
    }
    nlohmann::json actions = nlohmann::json::array();
    for (const StoredAction& action : settings.actions) {
        nlohmann::json record{{"modifier", action.modifier}};
        if (action.keyCode) {
            record["keyCode"] = *action.keyCode;
        }
        if (action.appID) {
            record["bundleID"] = *action.appID;
        }
        actions.push_back(record);
    }
    // The array is stored as text, so one plain action becomes {"data":
    // "[{\"modifier\":\"none\"}]"} and a reader has to parse the string again.
    values["actions"] = typed("data", actions.dump());
    values["ignoredBundleIDs"] = typed("stringArray", settings.ignoredAppIDs);
    const nlohmann::json document{{"version", 1}, {"values", values}};

    QDir().mkpath(QFileInfo(settingsPath()).path());
    QSaveFile file(settingsPath());
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(document.dump(2)));
    file.commit();
}

nlohmann::json readSettings() {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray text = file.readAll();
    // The last argument turns exceptions off: text that is not valid JSON gives a discarded value,
    // while null from above means the file could not be opened.
    return nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
}

} // namespace session

} // namespace kvip::e2e
