/*
 * Exercises the complete settings window over fake services: toolbar and tabs, height, placement,
 * saving of the frame, rebuilding of the content and keyboard shortcuts. The controller is built
 * by the first settings() or content() call, so defaults that affect its start must be set before
 * that. Comparing the content() pointer before and after a step tells a rebuilt tab from one left
 * in place. Focus and exposure arrive through the event loop, so tests that depend on them wait
 * after showing the window.
 */
#include "settings/SettingsWindow.hpp"

#include "SettingsTestSupport.hpp"
#include "controls/CallbackButton.hpp"
#include "controls/CallbackPopup.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/LetterField.hpp"
#include "settings/SegmentedControl.hpp"

#include <QAction>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace kvip::testing {
namespace {

class SettingsWindowTest : public SettingsTest {
protected:
    SettingsWindow* window() { return static_cast<SettingsWindow*>(settings().window()); }
    // Where the tab sits inside the client area.
    QRect tabGeometry() {
        // geometry() would be relative to the direct parent; mapping the origin gives window
        // coordinates that can be compared with the toolbar's.
        return QRect(content()->mapTo(window(), QPoint(0, 0)), content()->size());
    }
};

TEST_F(SettingsWindowTest, WindowHasItsTitleWidthAndAFixedToolbarWithOnlyTheTabs) {
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Kvip AI"));
    EXPECT_EQ(window()->width(), 640);
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize()); // not resizable

    QToolBar* toolbar = window()->toolbar();
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_FALSE(toolbar->isFloatable());
    EXPECT_EQ(toolbar->contextMenuPolicy(), Qt::PreventContextMenu);
    // This is the action Qt offers for hiding a toolbar; invisible, it gives the user no way to
    // lose the tabs.
    EXPECT_FALSE(toolbar->toggleViewAction()->isVisible());
    const QList<QAction*> items = toolbar->actions();
    // Guards the indexing below. The tabs sit between two expanding widgets, which share the spare
    // width and so keep them in the middle.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(toolbar->widgetForAction(items[1]), control<SegmentedControl>("settingsTabs"));
    for (int side : {0, 2}) {
        EXPECT_EQ(toolbar->widgetForAction(items[side])->sizePolicy().horizontalPolicy(),
                  QSizePolicy::Expanding);
    }

    SegmentedControl* tabs = control<SegmentedControl>("settingsTabs");
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Indstillingsfaner"));
    ASSERT_EQ(tabs->segmentCount(), 3);
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
        labels << tabs->segment(i)->text();
        // The width is fixed and does not follow the length of the label.
        EXPECT_EQ(tabs->segment(i)->width(), 100);
    }
    EXPECT_EQ(labels, (QStringList{"Generelt", "Handlinger", "Ignorér"}));
}

TEST_F(SettingsWindowTest, OpensOnTheActionsTabAndSwitchesOnAPick) {
    // No tab has been chosen yet, so this is the controller's own starting tab.
    EXPECT_EQ(settings().selectedTab(), SettingsController::actionsTab);
    EXPECT_EQ(control<SegmentedControl>("settingsTabs")->selectedSegment(),
              SettingsController::actionsTab);
    EXPECT_NE(findByText<CallbackButton>(content(), QStringLiteral("+ Tilføj handling")), nullptr);

    // Segment numbers and tab constants are the same: 0 selects the general tab and 2 the ignored
    // one.
    control<SegmentedControl>("settingsTabs")->segment(0)->click();
    EXPECT_EQ(settings().selectedTab(), SettingsController::generalTab);
    EXPECT_NE(control<CallbackSwitch>("enabledSwitch"), nullptr);
    control<SegmentedControl>("settingsTabs")->segment(2)->click();
    EXPECT_NE(findByName<CallbackPopup>(content(), QStringLiteral("Tilføj app til Ignorér")),
              nullptr);
}

TEST_F(SettingsWindowTest, SwitchingTabsEndsALetterEditFirst) {
    // An action with neither key nor app, so that a key code found in the store later can only
    // come from the typing below.
    store->setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, std::nullopt}});
    settings().show();
    // Keyboard focus is given only within an active window, so this wait must come before the
    // focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    LetterField* field = content()->findChild<LetterField*>();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_K);

    std::optional<int> tabAtFocusOut;
    // Watches the field from outside and notes which tab is selected at the moment focus leaves.
    // Returning false lets the event go on to the field, which still has to handle it.
    struct Probe : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusOut) {
                seen();
            }
            return false;
        }
    } probe;
    probe.seen = [&] { tabAtFocusOut = settings().selectedTab(); };
    field->installEventFilter(&probe);

    // A click made by code does not move focus by itself, so the focus loss seen by the probe
    // comes from the tab switch.
    control<SegmentedControl>("settingsTabs")->segment(0)->click();
    // The old tab was still selected when the edit ended, so the letter was stored before the
    // tab's widgets were replaced.
    EXPECT_EQ(tabAtFocusOut, std::optional<int>(SettingsController::actionsTab));
    EXPECT_EQ(store->actions()[0].keyCode, std::optional<std::uint16_t>(40));
    EXPECT_EQ(settings().selectedTab(), SettingsController::generalTab);
}

TEST_F(SettingsWindowTest, HeightHasAFloorOf380AndOtherwiseFitsTheTab) {
    settingsOnTab(SettingsController::ignoredTab);
    // The floor already holds before the window is shown, and showing it must not change the
    // height.
    EXPECT_EQ(window()->frameGeometry().height(), 380);
    settings().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(window()->frameGeometry().height(), 380);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1; the remaining 20 is the
    // gap above the tab.
    EXPECT_EQ(tabGeometry().top(), window()->toolbar()->geometry().bottom() + 1 + 20);

    settings().changeTab(SettingsController::generalTab);
    EXPECT_GT(window()->frameGeometry().height(), 380);
    QCoreApplication::processEvents(); // the new content is laid out on the next turn
    EXPECT_EQ(tabGeometry().top(), window()->toolbar()->geometry().bottom() + 1 + 20);
    EXPECT_EQ(window()->height() - (tabGeometry().bottom() + 1), 24);
    // The window's 640 less 48 for the side margins.
    EXPECT_EQ(tabGeometry().width(), 592);
}

TEST_F(SettingsWindowTest, FirstShowingIsCentredAndRememberedOnlyOnce) {
    // Building the controller is enough to centre the window and set the flag; it is never shown
    // here.
    settings();
    EXPECT_TRUE(defaults.boolForKey("settingsPositioned"));
    const QRect area = window()->screen()->availableGeometry();
    // Whole-number centres can differ by one when the sizes are odd or even.
    EXPECT_LE(std::abs(window()->frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(window()->frameGeometry().center().y() - area.center().y()), 1);
}

TEST_F(SettingsWindowTest, SavedFrameIsRestoredAndNotCentredAgain) {
    defaults.setBool("settingsPositioned", true);
    // The order is x, y, width, height.
    defaults.setString("KvipAISettings", "40 60 640 380");
    settingsOnTab(SettingsController::ignoredTab);
    EXPECT_EQ(window()->frameGeometry().topLeft(), QPoint(40, 60));

    settings().show();
    window()->move(70, 90);
    const QRect moved = window()->frameGeometry();
    EXPECT_EQ(moved.topLeft(), QPoint(70, 90));
    // The move alone has saved the frame, with no close needed.
    EXPECT_EQ(defaults.stringForKey("KvipAISettings"),
              std::optional<std::string>(
                  QStringLiteral("70 90 %1 380").arg(moved.width()).toStdString()));
}

TEST_F(SettingsWindowTest, ClosingOnlyHidesAndSavesTheFrame) {
    settings().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    // With the old value gone, the one found after closing must have been written by close().
    defaults.values.erase("KvipAISettings");
    EXPECT_TRUE(window()->close());
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(defaults.stringForKey("KvipAISettings").has_value());
    // The same window comes back, as closing did not destroy it.
    settings().show();
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(SettingsWindowTest, ShowingRestoresAMinimisedWindowAndScansTheCatalogue) {
    settings().show();
    window()->setWindowState(Qt::WindowMinimized);
    settings().show();
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_TRUE(window()->isVisible());
    // Read straight after showing, before the event loop has had a turn to finish the scan.
    EXPECT_TRUE(catalog->refreshing());
    ASSERT_TRUE(waitUntil([&] { return !catalog->refreshing(); }, 10000));
}

TEST_F(SettingsWindowTest, CatalogueRefreshRebuildsOnlyAVisibleWindowNobodyTypesIn) {
    store->setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, std::nullopt}});
    QWidget* before = content();
    settings().refreshCatalog();
    EXPECT_EQ(content(), before) << "hidden";

    settings().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    // Read again because showing the window can replace the content that was fetched while it was
    // hidden.
    before = content();
    LetterField* field = content()->findChild<LetterField*>();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    settings().refreshCatalog();
    EXPECT_EQ(content(), before) << "typing";

    // With focus gone nothing is being typed, so the same call that was held back above now
    // rebuilds the tab.
    field->clearFocus();
    settings().refreshCatalog();
    EXPECT_NE(content(), before);
}

TEST_F(SettingsWindowTest, ShortcutsShowTheSettingsAndQuit) {
    settings().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    QWidget* before = content();
    QTest::keyClick(window(), Qt::Key_Comma, Qt::ControlModifier);
    // The window was already visible, so a new content view is the sign that the shortcut went
    // through the normal showing.
    EXPECT_NE(content(), before);

    // Quitting only works on a running event loop, so the key press is queued to arrive once
    // exec() has started.
    QTimer::singleShot(0, window(),
                       [this] { QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier); });
    // If the shortcut fails, this ends the loop with 1 after ten seconds, so the test fails
    // instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
} // namespace kvip::testing
