// Runs inside the desktop fixture, one tray situation per process: Qt chooses between a
// StatusNotifierItem and an XEmbed tray once per process.

#include "FakeStatusNotifierWatcher.hpp"
#include "StatusProgram.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"
#include "status/StatusController.hpp"
#include "status/TrayHost.hpp"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvip;
using namespace std::chrono_literals;
using kvip::testing::waitUntil;
using kvip::testing::WatcherOnTheBus;

namespace {

using Program = kvip::testing::StatusProgram;

} // namespace

TEST(TrayStatusNotifierTest, MakesTheItemAtOnceWhenAHostIsRegistered) {
    WatcherOnTheBus bus(true);
    ASSERT_TRUE(bus.registered());
    Program program;
    ASSERT_TRUE(waitUntil([&] { return program.controller.trayIcon() != nullptr; }, 5000));
    // Qt chose the StatusNotifierItem and registered it with the watcher.
    ASSERT_TRUE(waitUntil([&] { return !bus.watcher().items().isEmpty(); }));
    EXPECT_EQ(program.controller.trayIcon()->contextMenu(), program.controller.contextMenu());
    EXPECT_EQ(program.controller.trayIcon()->toolTip(), "Kvip AI · Aktiv");
}

TEST(TrayHostTest, WaitsForAHostThatRegistersAfterItsWatcher) {
    fakes::FakeSystemLog log;
    TrayHost host(&log, nullptr, 60s);
    int ready = 0;
    host.onReady = [&] { ++ready; };
    WatcherOnTheBus bus(false);
    QTest::qWait(300);
    EXPECT_EQ(ready, 0);
    bus.registerHost();
    EXPECT_TRUE(waitUntil([&] { return ready == 1; }));
    EXPECT_TRUE(log.lines.empty());
}

TEST(TrayNoHostTest, RunsOnWithOneLogLineWhenNoTrayAppears) {
    fakes::FakeSystemLog log;
    TrayHost host(&log, nullptr, 200ms);
    int ready = 0;
    host.onReady = [&] { ++ready; };
    EXPECT_TRUE(waitUntil([&] { return ready == 1; }));
    QTest::qWait(300);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "Kvip AI: no system tray; run kvip-ai again to open the settings"});
}

TEST(TrayXEmbedTest, DocksAtOnceInAnXEmbedTrayThatIsAlreadyThere) {
    Program program(/*embeddingTray=*/true);
    EXPECT_EQ(program.controller.trayIcon(), nullptr); // made on the next turn of the event loop
    ASSERT_TRUE(waitUntil([&] { return program.controller.trayIcon() != nullptr; }, 5000));
    QSystemTrayIcon& tray = *program.controller.trayIcon();
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_TRUE(waitUntil([&] { return tray.geometry().isValid() && !tray.geometry().isEmpty(); }));
    EXPECT_TRUE(program.platform.log.lines.empty());

    // The tray's Trigger (a left click) opens the drawn popup at the pointer.
    emit tray.activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(waitUntil([&] { return program.controller.popupMenu()->isVisible(); }));
    EXPECT_TRUE(program.controller.tracking());
    program.controller.popupMenu()->close();
}
