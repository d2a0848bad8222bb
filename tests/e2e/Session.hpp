#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace kvip::e2e {

// A small test application behind a desktop entry in the session's XDG_DATA_HOME.
struct TestApp {
    QString id;      // desktop-file ID without ".desktop"
    QString pidFile; // one line per started process
    QStringList pids() const;
};

// An action as the settings file stores it.
struct StoredAction {
    std::string modifier = "none";
    std::optional<int> keyCode;
    std::optional<std::string> appID;
};

// The settings of the user-defaults domain, written as the program's own settings file.
struct Settings {
    bool initialized = true;
    std::optional<bool> enabled;
    std::optional<bool> glowEnabled;
    std::vector<StoredAction> actions;
    std::vector<std::string> ignoredAppIDs;

    static Settings withActions(std::vector<StoredAction> actions) {
        Settings settings;
        settings.actions = std::move(actions);
        return settings;
    }
    Settings& ignoring(std::vector<std::string> ids) {
        ignoredAppIDs = std::move(ids);
        return *this;
    }
    Settings& detectorOff() {
        enabled = false;
        return *this;
    }
};

// The running kvip-ai, started exactly as a user would start it.
class KvipAI {
public:
    explicit KvipAI(QStringList arguments = {});
    ~KvipAI();

    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Up: the copy answers on its single-instance socket, which it opens once start-up has
    // finished (monitoring on).
    bool waitUntilReady(int timeoutMs = 45000);
    // Ends it the way a logout does (SIGTERM) or as hard as kill -9.
    void terminate();
    void kill();
    bool waitForExit(int timeoutMs = 10000);
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString errorOutput();

private:
    QProcess process_;
};

namespace session {

QString kvipBinary();
QString testAppBinary();
QString replayBinary();
QString settingsPath();
QString autostartDirectory();
QString runtimeSocket();

// Installs a desktop entry `id` for the test application with its own WM_CLASS.
TestApp installTestApp(const QString& id);
// Installs a desktop entry `id` that runs `exec` and names no window class.
void installEntry(const QString& id, const QString& exec);
void writeSettings(const Settings& settings);
// The settings file as the program left it, or null when there is none.
nlohmann::json readSettings();
// Starts the test application directly (not through its entry), for a window to put in front.
std::unique_ptr<QProcess> startTestApp(const TestApp& app);

} // namespace session

} // namespace kvip::e2e
