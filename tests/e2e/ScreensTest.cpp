// Screenshots of what a user sees, kept in the test output so that a failing run can be seen.

#include "Fixture.hpp"
#include "SettingsWindow.hpp"
#include "Tray.hpp"

#include <QFileInfo>

namespace kvip::e2e {

using Screens = EndToEnd;

namespace {

void expectScreenshot(const QString& name) {
    const QString path = desktop::screenshot(name);
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
}

} // namespace

TEST_F(Screens, TrayMenuEachSettingsTabAndAnUpdateAlert) {
    session::writeSettings({});
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] { return tray::icon(kvip.pid()).has_value(); }, 20000))
        << "the tray icon was never embedded";

    ASSERT_TRUE(tray::openMenu(kvip.pid()));
    expectScreenshot(QStringLiteral("tray-menu"));
    runCommand(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});

    kvip::e2e::KvipAI reopen; // a second start shows the first copy's settings window
    ASSERT_TRUE(reopen.waitForExit());
    ASSERT_TRUE(waitUntil([&] { return settingsWindow::find(kvip.pid()).has_value(); }));
    const std::pair<settingsWindow::Tab, const char*> tabs[] = {
        {settingsWindow::Tab::general, "settings-general"},
        {settingsWindow::Tab::actions, "settings-actions"},
        {settingsWindow::Tab::ignored, "settings-ignored"},
    };
    for (const auto& [tab, name] : tabs) {
        ASSERT_TRUE(settingsWindow::selectTab(kvip.pid(), tab)) << name;
        expectScreenshot(QString::fromLatin1(name));
    }

    // The feed's host is out of reach here, so the check ends in its failure alert.
    ASSERT_TRUE(tray::chooseUpdateCheck(kvip.pid()));
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const Window& w : desktop::visibleWindowsOf(kvip.pid())) {
                if (runCommand(QStringLiteral("xprop"),
                               {QStringLiteral("-id"), w.id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                        .output.contains(QLatin1String("DIALOG"))) {
                    return true;
                }
            }
            return false;
        },
        30000))
        << "no update alert";
    expectScreenshot(QStringLiteral("update-alert"));
}

} // namespace kvip::e2e
