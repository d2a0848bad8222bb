// The status item on a panel the desktop draws itself (GNOME Shell): the same rows, switch and
// commands as the tray menu, and an icon that stays legible on the dark top bar.

#include "IconContrast.hpp"
#include "InstalledClaude.hpp"
#include "kvip/testsupport/StoreOverFakes.hpp"
#include "status/StatusController.hpp"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace kvip;

namespace {

using kvip::testing::claudeEntry;
using kvip::testing::claudeID;

// Builds the controller by hand instead of through StatusProgram, because the panel has to be
// passed to its constructor.
class StatusPanelTest : public ::testing::Test, protected kvip::testing::StoreOverFakes {
protected:
    StatusPanelTest() {
        kvip::testing::installClaude(platform.workspace);
        // The actions are set before onChange is installed: controller is still null here, and the
        // hook dereferences it.
        store.setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, claudeID},
                          ShakeAction{ShakeAction::Modifier::none, std::nullopt, std::nullopt}});
        store.onChange = [this] { controller->update(); }; // as the shell does
        // The last argument is what sets this fixture apart: given a panel, the controller
        // publishes its rows and icon there and makes no tray icon.
        controller =
            std::make_unique<StatusController>(store, catalog, platform.workspace, platform.layout,
                                               platform.log, &platform.trayProbe, &panel);
        controller->showSettings = [this] { ++settingsShown; };
        controller->checkUpdates = [this] { ++updateChecks; };
    }

    // The menu as lines: kind, label, and the state of switches and items.
    QStringList outline() const {
        // Only the state that matters for a kind is written: checked for a toggle, enabled for an
        // item. A header's or toggle's enabled flag does not show in these lines.
        QStringList lines;
        for (const StatusPanelRow& row : panel.menu) {
            const QString label = QString::fromStdString(row.label);
            switch (row.kind) {
            case StatusPanelRow::Kind::header:
                lines << "# " + label;
                break;
            case StatusPanelRow::Kind::toggle:
                lines << label + (row.checked ? " [x]" : " [ ]");
                break;
            case StatusPanelRow::Kind::item:
                lines << label + (row.enabled ? "" : " (off)");
                break;
            case StatusPanelRow::Kind::separator:
                lines << "---";
                break;
            }
        }
        return lines;
    }

    // Declared before the controller, as is the catalogue, so both outlive it: members are
    // destroyed in reverse order, and the controller is given the panel's address.
    fakes::FakeStatusPanel panel;
    AppCatalog catalog{platform.workspace};
    // A pointer, so that it can be made after the store is filled and a test can destroy it while
    // the panel lives on.
    std::unique_ptr<StatusController> controller;
    int settingsShown = 0;
    int updateChecks = 0;
};

TEST_F(StatusPanelTest, ThePanelShowsTheTrayMenusRowsAndNoTrayIconIsMade) {
    EXPECT_EQ(outline(),
              (QStringList{"# Kvip AI", "# Aktiv · lytter efter shake", "Aktiv [x]", "---",
                           "⌥ + kvip → Claude", "kvip → Ingen", "---", "Indstillinger…",
                           "Søg efter opdateringer…", "Afslut Kvip AI"}));
    EXPECT_EQ(controller->trayIcon(), nullptr);
    // A tray icon is made on a later turn of the event loop, so a check right after construction
    // would prove little. The wait gives a wrongly planned one time to appear.
    QTest::qWait(50);
    EXPECT_EQ(controller->trayIcon(), nullptr);
    EXPECT_FALSE(panel.icon.isNull());

    controller->checkingUpdates = true;
    controller->update();
    // With two actions the update item is row 8: three rows and a separator, two actions, a
    // separator, then settings at 7.
    EXPECT_EQ(outline().at(8), "Søger efter opdateringer… (off)");
}

TEST_F(StatusPanelTest, ChoosingRowsRunsTheTrayMenusCommands) {
    const QImage activeIcon = panel.icon;
    // The panel reports a choice by the row's ID, here the toggle's. Each call flips the setting,
    // so the second one below restores it.
    panel.onActivated("enabled");
    EXPECT_FALSE(store.enabled());
    EXPECT_EQ(outline(),
              (QStringList{"# Kvip AI", "# Slået fra", "Aktiv [ ]", "---",
                           "⌥ + kvip → Claude (off)", "kvip → Ingen (off)", "---", "Indstillinger…",
                           "Søg efter opdateringer…", "Afslut Kvip AI"}));
    EXPECT_NE(panel.icon, activeIcon); // the red star
    panel.onActivated("enabled");
    EXPECT_TRUE(store.enabled());
    // QImage compares pixels, so turning detection back on must reproduce the first icon exactly.
    EXPECT_EQ(panel.icon, activeIcon);

    panel.onActivated("settings");
    panel.onActivated("updates");
    panel.onActivated("action:0"); // read-only
    // An ID that matches no row is ignored.
    panel.onActivated("unknown");
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(updateChecks, 1);
    controller->checkingUpdates = true;
    controller->update();
    // While a check is running the item is disabled, and a choice that still arrives, as from a
    // menu drawn earlier, must not start a second one. The count stays at 1.
    panel.onActivated("updates");
    EXPECT_EQ(updateChecks, 1);
    EXPECT_TRUE(store.enabled());
}

// The panel shows the shortcuts the tray menus answer to, in their portable spelling.
TEST_F(StatusPanelTest, CommandsShowTheTrayMenusShortcuts) {
    // Keyed by label, which the two tray menus use as well, so their actions can be looked up by
    // text. Headers, the toggle and separators are left out.
    std::map<std::string, std::string> accels;
    for (const StatusPanelRow& row : panel.menu)
        if (row.kind == StatusPanelRow::Kind::item)
            accels[row.label] = row.accel;
    EXPECT_EQ(accels, (std::map<std::string, std::string>{{"⌥ + kvip → Claude", ""},
                                                          {"kvip → Ingen", ""},
                                                          {"Indstillinger…", "Ctrl+,"},
                                                          {"Søg efter opdateringer…", ""},
                                                          {"Afslut Kvip AI", "Ctrl+Q"}}));
    for (QMenu* menu : {controller->contextMenu(), controller->popupMenu()}) {
        for (const QAction* action : menu->actions()) {
            // Entries without a counterpart, such as separators, are passed over.
            const auto shown = accels.find(action->text().toStdString());
            if (shown != accels.end()) {
                // fromString() reads portable text by default, so "Ctrl+," equals Ctrl with the
                // comma key however the platform would spell it.
                EXPECT_EQ(action->shortcut(),
                          QKeySequence::fromString(QString::fromStdString(shown->second)))
                    << shown->first;
            }
        }
    }
}

TEST_F(StatusPanelTest, AChoiceAfterTheControllerIsGoneDoesNothing) {
    controller.reset();
    // The panel outlives the controller here, so the controller must take its callback back when
    // destroyed; a choice made later would otherwise run on a dead object.
    EXPECT_FALSE(panel.onActivated);
}

// The same icon as in the tray, by the same measure, on GNOME's top bar.
TEST_F(StatusPanelTest, TheArrowIsLegibleOnGnomesTopBar) {
    // Requires more edge points than the icon is wide, so the contrast check below cannot pass
    // merely because no arrow was found.
    ASSERT_GT(kvip::testing::arrowEdge(panel.icon).size(), std::size_t(panel.icon.width()));
    // GNOME 43's top bar is black; later releases draw it dark grey.
    for (const QColor bar : {QColor(0, 0, 0), QColor(0x24, 0x24, 0x24)}) {
        const kvip::testing::OutlineContrast outline =
            kvip::testing::outlineContrast(panel.icon, bar);
        // The weakest point along the edge decides, not an average, and the message names where it
        // lies.
        EXPECT_GE(outline.weakest, 3.0) << "at " << outline.at.x() << "," << outline.at.y()
                                        << " on " << bar.name().toStdString();
    }
}

} // namespace
