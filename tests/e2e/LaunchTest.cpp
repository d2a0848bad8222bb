// Starting the program as a user does: first launch, later launches, --settings, a second copy,
// and settings that survive a restart and a kill -9.

#include "Fixture.hpp"
#include "SettingsWindow.hpp"

#include <QDir>
#include <QFile>

namespace kvip::e2e {

namespace {

// The XDG autostart entry that starts this program at login, if any.
std::optional<QString> autostartEntry() {
    const QDir directory(session::autostartDirectory());
    for (const QString& name : directory.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        QFile file(directory.filePath(name));
        // Matches on content, so the entry's file name does not matter; a file that cannot be
        // opened is passed over.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("kvip-ai")) {
            return directory.filePath(name);
        }
    }
    return std::nullopt;
}

} // namespace

using Launch = EndToEnd;

// The copies run in a fixed order over one settings file, each relying on the state the one before
// it left.
TEST_F(Launch, FirstLaunchLaterLaunchesAndASecondCopy) {
    // A settings file left by an earlier test would make the next start a later launch, so the
    // test stops here if there is one.
    ASSERT_FALSE(QFile::exists(session::settingsPath()));
    {
        // The block ends this copy before the next one starts; while it ran, the next would be a
        // second copy instead of a later launch.
        KvipAI first;
        ASSERT_TRUE(first.waitUntilReady()) << first.errorOutput().toStdString();
        EXPECT_TRUE(waitUntil([&] { return settingsWindow::find(first.pid()).has_value(); }))
            << "first launch shows the settings window";
        EXPECT_TRUE(autostartEntry().has_value()) << "first launch turns on start at login";
        desktop::screenshot(QStringLiteral("first-launch"));
    }
    {
        KvipAI later;
        ASSERT_TRUE(later.waitUntilReady()) << later.errorOutput().toStdString();
        // The absence of a window cannot be waited for, so it gets 800 ms to appear after the
        // program is ready.
        settle(800);
        EXPECT_FALSE(settingsWindow::find(later.pid())) << "a later launch opens no window";
    }
    // Stays alive to the end of the test, because the second copy needs a running one to hand over
    // to.
    KvipAI withSwitch({QStringLiteral("--settings")});
    ASSERT_TRUE(withSwitch.waitUntilReady()) << withSwitch.errorOutput().toStdString();
    const auto window = [&] { return settingsWindow::find(withSwitch.pid()); };
    ASSERT_TRUE(waitUntil([&] { return window().has_value(); })) << "--settings opens it";

    // The window has to be gone first, or finding it at the end would prove nothing about the
    // second copy.
    ASSERT_TRUE(settingsWindow::close(withSwitch.pid())) << "the window did not close";
    EXPECT_TRUE(withSwitch.running()) << "closing the window leaves the program running";

    const auto started = std::chrono::steady_clock::now();
    KvipAI second;
    // Nothing asks this copy to stop: it has to exit by itself within waitForExit()'s default of
    // 10 s.
    ASSERT_TRUE(second.waitForExit());
    RecordProperty("handOverMs", int(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.errorOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] { return window().has_value(); }))
        << "the first copy shows its settings window again";
}

// Two runs share one settings file: the first ends with SIGTERM when its block closes, the second
// with SIGKILL.
TEST_F(Launch, ChangesInTheWindowSurviveARestartAndAKill) {
    // The file is marked as initialized and holds an empty action list, so one added action makes
    // the stored list exactly one long.
    session::writeSettings({});
    {
        KvipAI kvip({QStringLiteral("--settings")});
        ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
        ASSERT_TRUE(waitUntil([&] { return settingsWindow::find(kvip.pid()).has_value(); }));
        ASSERT_TRUE(settingsWindow::choosePreset(kvip.pid(), settingsWindow::Preset::high));
        ASSERT_TRUE(settingsWindow::addAction(kvip.pid()));
        // Polled while the program still runs, so this shows that the change is saved when made,
        // not only on exit. writeSettings() stored no sensitivity, so the value cannot come from
        // the test's own file.
        ASSERT_TRUE(waitUntil([] {
            return session::readSettings()["values"]["sensitivity"] ==
                   nlohmann::json{{"integer", 2}};
        })) << "the preset never reached the settings file";
    }
    // The action list is JSON text inside a JSON string, so it needs a second parse.
    const auto actionsStored = [] {
        return nlohmann::json::parse(
            session::readSettings()["values"]["actions"]["data"].get<std::string>());
    };
    EXPECT_EQ(actionsStored().size(), 1u) << "the new action was not kept";

    {
        KvipAI kvip({QStringLiteral("--settings")});
        ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
        ASSERT_TRUE(waitUntil([&] { return settingsWindow::find(kvip.pid()).has_value(); }));
        desktop::screenshot(QStringLiteral("after-restart"));
        // The preset survived the restart: choosing another one now writes the change ...
        ASSERT_TRUE(settingsWindow::choosePreset(kvip.pid(), settingsWindow::Preset::low));
        // ... and a kill -9 right after it keeps it.
        ASSERT_TRUE(waitUntil([] {
            return session::readSettings()["values"]["sensitivity"] ==
                   nlohmann::json{{"integer", 0}};
        }));
        // SIGKILL leaves no chance to save on exit, so the values read below were on disk before
        // it.
        kvip.kill();
        ASSERT_TRUE(kvip.waitForExit());
    }
    EXPECT_EQ(session::readSettings()["values"]["sensitivity"], (nlohmann::json{{"integer", 0}}));
    EXPECT_EQ(actionsStored().size(), 1u);
}

} // namespace kvip::e2e
