/*
 * Drives the status controller over a fake platform and reads back what it shows: the plain menu,
 * the drawn popup, the icon and the tooltip. A test changes the store, the store's onChange calls
 * controller.update(), and the menus are then read by position. With n actions the plain menu has
 * n + 8 entries and its action rows start at 4; the popup has n + 6 and its rows start at 2.
 * Pointers to actions and widgets serve as identities, to tell rows that were kept from rows made
 * again. While the popup is open the menus stay as they are, so tests that open it must close it
 * and let the event loop run before they read new rows.
 */
#include "status/StatusController.hpp"

#include "InstalledClaude.hpp"
#include "StatusProgram.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/DashedAppIcon.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"
#include "status/StatusIcon.hpp"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidgetAction>
#include <algorithm>
#include <gtest/gtest.h>

using kvip::testing::waitUntil;

using namespace kvip;

namespace {

using kvip::testing::claudeEntry;
using kvip::testing::claudeID;

// StatusProgram is a base and not a member, so the store, the platform and the controller are
// complete before the fixture's constructor body runs, and tests reach them by bare name.
class StatusControllerTest : public ::testing::Test, protected kvip::testing::StatusProgram {
protected:
    // Claude is installed only after the controller was built. Rows that name it come out right
    // because each test sets its actions later, which brings the menus up to date.
    StatusControllerTest() {
        kvip::testing::installClaude(platform.workspace);
        // Without this hook a change in the store would not reach the menus, since the tests call
        // update() themselves only for what the store does not hold, such as checkingUpdates.
        store.onChange = [this] { controller.update(); }; // as the shell does
    }

    QMenu& plain() { return *controller.contextMenu(); }
    QMenu& popup() { return *controller.popupMenu(); }

    // Showing a window takes turns of the event loop, hence the wait. It returns void because
    // ASSERT_TRUE needs that; a failed wait ends this helper, not the test that called it.
    void openPopup() {
        popup().popup(QPoint(100, 100));
        ASSERT_TRUE(waitUntil([&] { return popup().isVisible(); }, 5000));
    }
    // The menu has been rebuilt after closing once its first action is another object.
    bool waitForRebuild(QMenu& menu, QAction* before) {
        // This works only for changes that replace the first action, such as switching detection
        // off, which alters the popup's header. An edit to a single row leaves the first action in
        // place and would run into the timeout. The old pointer is compared and not dereferenced,
        // as its object may be gone by then.
        return waitUntil([&] { return menu.actions().value(0) != before; }, 5000);
    }
};

// The menu as lines: "---" for a separator, "[view]" for a drawn row, "(off)" for disabled.
QStringList outline(const QMenu& menu) {
    // Markers are added in a fixed order, "(off)" before the check mark, so a disabled checkable
    // action would read "text (off) [x]". Separators get no "(off)", whatever their enabled state.
    QStringList lines;
    for (QAction* action : menu.actions()) {
        QString line = action->isSeparator() ? QStringLiteral("---") : action->text();
        if (qobject_cast<QWidgetAction*>(action))
            line = QStringLiteral("[view]");
        if (!action->isSeparator() && !action->isEnabled())
            line += QStringLiteral(" (off)");
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        lines << line;
    }
    return lines;
}

// The widget of a drawn row, still owned by its action. The result is null both for an index past
// the end, where value() gives null, and for an ordinary action with no widget.
QWidget* view(const QMenu& menu, int index) {
    auto* action = qobject_cast<QWidgetAction*>(menu.actions().value(index));
    return action ? action->defaultWidget() : nullptr;
}

// Labels that hold only a picture have no text and are skipped. In an action's row that leaves the
// shortcut at 0 and the application's name at 1; in the header, the title at 0 and the state at 1.
QStringList labelTexts(const QWidget* row) {
    QStringList texts;
    for (const QLabel* label : row->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// The point is counted in pixels of the rendered size, so the same spot of the drawing has other
// coordinates at 18 than at 36.
QColor iconPixel(const QIcon& icon, int size, QPoint at) {
    return icon.pixmap(size, size).toImage().pixelColor(at);
}

// The first action with exactly this text, or null. Items whose label changes with state, such as
// the update check, are found only under their current label.
QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(StatusControllerTest, WithNoActionsTheTwoSeparatorsMeet) {
    store.setActions({});
    // The separators above and below the action rows both stay when there are no rows between
    // them: entries 3 and 4 here, 1 and 2 in the popup. The offsets used by the other tests rest
    // on this.
    EXPECT_EQ(outline(plain()),
              (QStringList{"Kvip AI (off)", "Aktiv · lytter efter shake (off)", "Aktiv [x]", "---",
                           "---", "Indstillinger…", "Søg efter opdateringer…", "Afslut Kvip AI"}));
    EXPECT_EQ(outline(popup()), (QStringList{"[view]", "---", "---", "Indstillinger…",
                                             "Søg efter opdateringer…", "Afslut Kvip AI"}));
    EXPECT_EQ(actionNamed(plain(), "Indstillinger…")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actionNamed(plain(), "Afslut Kvip AI")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q));

    QWidget* header = view(popup(), 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size(), QSize(304, 58));
    EXPECT_EQ(labelTexts(header), (QStringList{"Kvip AI", "Aktiv · lytter efter shake"}));
    // The popup has no checkable "Aktiv" entry. Its switch sits inside the header widget and
    // carries that word as its accessible name instead.
    auto* toggle = header->findChild<CallbackSwitch*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->accessibleName(), "Aktiv");
}

TEST_F(StatusControllerTest, ShowsEachActionWithItsApplication) {
    // Three cases: no application chosen, an application whose ID the workspace does not know, and
    // an installed one. The first two differ in text but share the dashed icon.
    store.setActions({
        ShakeAction{ShakeAction::Modifier::none, std::nullopt, std::nullopt},
        ShakeAction{ShakeAction::Modifier::option, std::nullopt, "org.example.Gone"},
        ShakeAction{ShakeAction::Modifier::command, std::nullopt, claudeID},
    });
    EXPECT_EQ(outline(plain()).mid(4, 3),
              (QStringList{"kvip → Ingen", "⌥ + kvip → Ikke installeret", "⌘ + kvip → Claude"}));

    // The placeholder is rendered at the same size as the menu icons, so the whole images can be
    // compared and not just one pixel.
    const QImage dashed = dashedAppIcon().pixmap(16, 16).toImage();
    const QList<QAction*> plainRows = plain().actions().mid(4, 3);
    EXPECT_EQ(plainRows[0]->icon().pixmap(16, 16).toImage(), dashed);
    EXPECT_EQ(plainRows[1]->icon().pixmap(16, 16).toImage(), dashed);
    EXPECT_EQ(plainRows[2]->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::darkCyan));
    for (QAction* row : plainRows)
        EXPECT_TRUE(row->isEnabled());
    // The installed app is found through the workspace although the catalogue has not scanned.
    EXPECT_TRUE(catalog.apps().empty());
    // The icon is asked for by the path of the desktop entry, not by the application's ID. Claude
    // is last in the list, so its request is the latest one.
    EXPECT_EQ(platform.workspace.iconRequests.back(), claudeEntry);

    struct Expected {
        QStringList texts;
        QString accessible;
    };
    const Expected expected[] = {
        {{"kvip", "Ingen"}, "kvip → Ingen"},
        {{"⌥ + kvip", "Ikke installeret"}, "⌥ + kvip → Ikke installeret"},
        {{"⌘ + kvip", "Claude"}, "⌘ + kvip → Claude"},
    };
    // Popup rows start at 2, after the header and a separator, so i = 2 is entry 4, the Claude
    // row. The accessible name joins both texts with the arrow, the same string as the plain
    // menu's row.
    for (int i = 0; i < 3; ++i) {
        QWidget* row = view(popup(), 2 + i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->size(), QSize(304, 28));
        EXPECT_EQ(labelTexts(row), expected[i].texts);
        EXPECT_EQ(row->accessibleName(), expected[i].accessible);
        EXPECT_EQ(row->graphicsEffect(), nullptr); // not dimmed while on
    }
    // Counting all labels, the icon is the second, between the shortcut and the name. labelTexts()
    // would not find it, as it has no text.
    const QLabel* claudeIcon = view(popup(), 4)->findChildren<QLabel*>().value(1);
    EXPECT_EQ(claudeIcon->pixmap().toImage().pixelColor(8, 8), QColor(Qt::darkCyan));
}

TEST_F(StatusControllerTest, CutsLongNamesAtTheEnd) {
    // The name is changed before the actions are set, so that the row is built with it.
    platform.workspace.displayNames[claudeEntry] = "Claude med et meget langt navn til menuen";
    store.setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, claudeID}});
    QWidget* row = view(popup(), 2);
    const QString shown = labelTexts(row).value(1);
    // U+2026 is the single ellipsis character, not three dots. Only the drawn label is cut; the
    // accessible name below keeps the full text for screen readers.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(row->accessibleName(), "⌥ + kvip → Claude med et meget langt navn til menuen");
}

TEST_F(StatusControllerTest, IconTooltipAndStarFollowTheDetector) {
    const QIcon on = controller.icon();
    EXPECT_TRUE(on.availableSizes().contains(QSize(18, 18)));
    EXPECT_TRUE(on.availableSizes().contains(QSize(36, 36)));
    EXPECT_EQ(controller.toolTip(), "Kvip AI · Aktiv");
    // In the 36-pixel icon (28, 8) lies in the star and (6, 12) in the arrow. The star is tested
    // with wide limits on red and green, so its exact shade may change, while the arrow must match
    // its fill constant.
    const QColor green = iconPixel(on, 36, {28, 8});
    EXPECT_GT(green.green(), 150);
    EXPECT_LT(green.red(), 100);
    // The arrow keeps its own colours whatever the palette.
    EXPECT_EQ(iconPixel(on, 36, {6, 12}).rgb(), statusArrowFill.rgb());

    controller.update(); // nothing changed: the icon is not drawn again
    // Copies of a QIcon share a cache key, and a newly built icon gets another. Equal keys
    // therefore show that update() kept the icon and did not just draw the same picture again.
    EXPECT_EQ(controller.icon().cacheKey(), on.cacheKey());

    // No event loop runs between this call and the checks, so the tooltip and the icon must change
    // within setEnabled() itself.
    store.setEnabled(false);
    EXPECT_EQ(controller.toolTip(), "Kvip AI · Slået fra");
    const QColor red = iconPixel(controller.icon(), 36, {28, 8});
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
}

TEST_F(StatusControllerTest, DimsTheRowsWhileOff) {
    store.setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, claudeID}});
    store.setEnabled(false);
    // The cast gives null both for a missing effect and for one of another kind. While detection
    // is on, the rows have no effect at all rather than one with opacity 1.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(view(popup(), 2)->graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.45);
    EXPECT_EQ(labelTexts(view(popup(), 0)).value(1), "Slået fra");
    EXPECT_FALSE(view(popup(), 0)->findChild<CallbackSwitch*>()->isOn());
    EXPECT_EQ(outline(plain()).mid(1, 2), (QStringList{"Slået fra (off)", "Aktiv [ ]"}));
}

TEST_F(StatusControllerTest, AnOpenMenuIsRebuiltOnlyAfterItCloses) {
    // With no actions the update item is entry 6 of the plain menu and entry 4 of the popup, which
    // the last two checks rely on.
    store.setActions({});
    openPopup();
    EXPECT_TRUE(controller.tracking());
    QAction* const firstPopup = popup().actions().first();
    QAction* const firstPlain = plain().actions().first();
    // checkingUpdates is a plain field outside the store, so setting it does not call onChange and
    // update() has to follow. Together with setEnabled() this leaves two changes waiting while the
    // popup is open, and one rebuild must take up both.
    controller.checkingUpdates = true;
    controller.update();
    store.setEnabled(false);
    EXPECT_EQ(popup().actions().first(), firstPopup);
    // The plain menu is held back too, although only the popup is open.
    EXPECT_EQ(plain().actions().first(), firstPlain);
    EXPECT_EQ(controller.toolTip(), "Kvip AI · Slået fra"); // these follow at once

    popup().close();
    EXPECT_FALSE(controller.tracking());
    EXPECT_EQ(popup().actions().first(), firstPopup); // not inside the closing itself
    ASSERT_TRUE(waitForRebuild(popup(), firstPopup));
    // The wait watched only the popup, so the plain menu must have been rebuilt no later than it.
    EXPECT_EQ(outline(plain()).mid(6, 1), QStringList{"Søger efter opdateringer… (off)"});
    EXPECT_EQ(outline(popup()).mid(4, 1), QStringList{"Søger efter opdateringer… (off)"});
}

TEST_F(StatusControllerTest, TheSwitchTurnsDetectionOffAndClosesTheMenu) {
    store.setActions({ShakeAction{ShakeAction::Modifier::option, std::nullopt, claudeID}});
    openPopup();
    // Taken before the click, because the click closes the popup and so makes the rebuild due.
    QAction* const before = popup().actions().first();
    view(popup(), 0)->findChild<CallbackSwitch*>()->click();
    EXPECT_FALSE(store.enabled());
    EXPECT_FALSE(popup().isVisible());
    ASSERT_TRUE(waitForRebuild(popup(), before));
    // The header and its switch are looked up again, since the rebuild replaced the ones that were
    // clicked.
    EXPECT_EQ(labelTexts(view(popup(), 0)).value(1), "Slået fra");
    EXPECT_FALSE(view(popup(), 0)->findChild<CallbackSwitch*>()->isOn());
    EXPECT_NE(view(popup(), 2)->graphicsEffect(), nullptr);
    EXPECT_EQ(controller.toolTip(), "Kvip AI · Slået fra");
}

// A long action list: the rows follow the list, each application is looked up once however many
// actions share it, and a change of a setting the menu does not show makes nothing again.
TEST_F(StatusControllerTest, ALongListIsBuiltOnceAndOnlyChangesMakeItAgain) {
    std::vector<ShakeAction> actions(
        3000, ShakeAction{ShakeAction::Modifier::option, std::nullopt, claudeID});
    // The last action differs from the rest, so the check at entry 3001 (2 + 2999) proves that the
    // end of the list was built and in order.
    actions.back() = ShakeAction{ShakeAction::Modifier::command, std::nullopt, std::nullopt};
    store.setActions(actions);
    // 2999 actions share the application, yet its icon is requested once.
    EXPECT_EQ(std::count(platform.workspace.iconRequests.begin(),
                         platform.workspace.iconRequests.end(), claudeEntry),
              1);
    ASSERT_EQ(popup().actions().size(), 3000u + 6);
    EXPECT_EQ(view(popup(), 2)->accessibleName(), "⌥ + kvip → Claude");
    EXPECT_EQ(view(popup(), 3001)->accessibleName(), "⌘ + kvip → Ingen");

    QAction* const firstPopup = popup().actions().first();
    QAction* const firstPlain = plain().actions().first();
    // The time window is part of the store but appears in neither menu, so both must keep their
    // first action.
    store.setTimeWindow(1.5);
    EXPECT_EQ(popup().actions().first(), firstPopup);
    EXPECT_EQ(plain().actions().first(), firstPlain);

    // One row changed: that row is made again in its place, the others stay as they are.
    QWidget* const untouched = view(popup(), 2);
    // Index 10 of the list is entry 12 of the popup and entry 14 of the plain menu. Entry 13 of
    // the popup is checked as well, to show that the change did not spill over to the next row.
    store.editActions([](std::vector<ShakeAction>& list) { list[10].appID = std::nullopt; });
    EXPECT_EQ(popup().actions().first(), firstPopup);
    EXPECT_EQ(view(popup(), 2), untouched);
    EXPECT_EQ(view(popup(), 12)->accessibleName(), "⌥ + kvip → Ingen");
    EXPECT_EQ(view(popup(), 13)->accessibleName(), "⌥ + kvip → Claude");
    EXPECT_EQ(plain().actions().at(14)->text(), "⌥ + kvip → Ingen");
    EXPECT_EQ(popup().actions().size(), 3000 + 6);

    // The local list never had the edit at index 10, so this call both drops the last row and
    // gives row 10 its application back. The closing separator then stands at 4 + 2999 = 3003 in
    // the plain menu.
    actions.pop_back();
    store.setActions(actions);
    EXPECT_EQ(popup().actions().first(), firstPopup);
    ASSERT_EQ(popup().actions().size(), 2999u + 6);
    EXPECT_EQ(outline(plain()).mid(3003),
              (QStringList{"---", "Indstillinger…", "Søg efter opdateringer…", "Afslut Kvip AI"}));
}

// An action added or removed amid the list: only its row is made or dropped; the rows after it
// move up or down and stay the objects they were, in both menus.
TEST_F(StatusControllerTest, AddingOrRemovingAnActionMakesOnlyItsRow) {
    // Neighbours differ, so a row moved to its neighbour's place does not match it.
    std::vector<ShakeAction> actions;
    // The pattern repeats every four rows: option with Claude, command with Claude, option with
    // none, command with none. Rows 47 to 49 are therefore command with none, option with Claude
    // and command with Claude, as the last check lists them.
    for (int i = 0; i < 50; ++i)
        actions.push_back({i % 2 ? ShakeAction::Modifier::command : ShakeAction::Modifier::option,
                           std::nullopt,
                           i % 4 < 2 ? std::optional<std::string>(claudeID) : std::nullopt});
    store.setActions(actions);
    ASSERT_EQ(popup().actions().size(), 50u + 6);
    QAction* const firstPopup = popup().actions().first();
    // QPointer turns null when its object is deleted, so a new widget that happens to get the old
    // address cannot pass for the kept one. Row 9 lies just before the place of the edit and row
    // 10 just after it.
    const QPointer<QWidget> before = view(popup(), 2 + 9);
    const QPointer<QWidget> after = view(popup(), 2 + 10);
    const QPointer<QWidget> last = view(popup(), 2 + 49);
    const QPointer<QAction> plainAfter = plain().actions().at(4 + 10);
    const QPointer<QAction> plainLast = plain().actions().at(4 + 49);
    ASSERT_TRUE(before && after && last && plainAfter && plainLast);

    // No other row uses control, so the new row cannot be matched with an existing one.
    const ShakeAction inserted{ShakeAction::Modifier::control, std::nullopt, std::nullopt};
    store.editActions(
        [&](std::vector<ShakeAction>& list) { list.insert(list.begin() + 10, inserted); });
    ASSERT_EQ(popup().actions().size(), 51u + 6);
    EXPECT_EQ(popup().actions().first(), firstPopup);
    EXPECT_EQ(view(popup(), 2 + 9), before);
    EXPECT_EQ(view(popup(), 2 + 10)->accessibleName(), "⌃ + kvip → Ingen");
    // The row that was at 10 is now at 11 and the last one moved from 49 to 50, each still the
    // same object.
    EXPECT_EQ(view(popup(), 2 + 11), after);
    EXPECT_EQ(view(popup(), 2 + 50), last);
    EXPECT_EQ(plain().actions().at(4 + 10)->text(), "⌃ + kvip → Ingen");
    EXPECT_EQ(plain().actions().at(4 + 11), plainAfter);
    EXPECT_EQ(plain().actions().at(4 + 50), plainLast);

    // Removing the inserted row must bring the kept objects back to their first positions, not
    // build them anew.
    store.editActions([](std::vector<ShakeAction>& list) { list.erase(list.begin() + 10); });
    ASSERT_EQ(popup().actions().size(), 50u + 6);
    EXPECT_EQ(view(popup(), 2 + 9), before);
    EXPECT_EQ(view(popup(), 2 + 10), after);
    EXPECT_EQ(view(popup(), 2 + 49), last);
    EXPECT_EQ(plain().actions().at(4 + 10), plainAfter);
    EXPECT_EQ(plain().actions().at(4 + 49), plainLast);
    EXPECT_EQ(outline(plain()).mid(4 + 47),
              (QStringList{"⌘ + kvip → Ingen", "⌥ + kvip → Claude", "⌘ + kvip → Claude", "---",
                           "Indstillinger…", "Søg efter opdateringer…", "Afslut Kvip AI"}));
}

// Edits amid a run of equal rows: the rows kept at the start and at the end must not overlap, or
// a row added or removed there would be lost.
TEST_F(StatusControllerTest, EditsAmidEqualRowsAddAndDropTheirRows) {
    const ShakeAction same{ShakeAction::Modifier::option, std::nullopt, claudeID};
    const ShakeAction other{ShakeAction::Modifier::command, std::nullopt, std::nullopt};
    struct Case {
        const char* what;
        std::vector<ShakeAction> from;
        std::vector<ShakeAction> to;
    };
    // In the first case three rows match from the start and three again from the end, though there
    // are only three old rows. Counting both would leave no room for the fourth, so what is kept
    // at the end must be limited to what the start has left over.
    const Case cases[] = {
        {"one more of the same", {same, same, same}, {same, same, same, same}},
        {"one fewer of the same", {same, same, same, same}, {same, same, same}},
        {"another amid the same", {same, same, same}, {same, same, other, same}},
        {"the same amid others", {other, same, other}, {other, same, same, other}},
        {"all gone", {same, same}, {}},
    };
    for (const Case& c : cases) {
        // Each case first sets its own starting list, so it does not depend on where the previous
        // case ended.
        store.setActions(c.from);
        store.setActions(c.to);
        QStringList rows;
        for (const ShakeAction& action : c.to)
            rows << (action == same ? "⌥ + kvip → Claude" : "⌘ + kvip → Ingen");
        const qsizetype count = rows.size();
        // One entry more than the rows is taken, so a leftover row would show up where the
        // separator belongs.
        EXPECT_EQ(outline(plain()).mid(4, count + 1), rows + QStringList{"---"}) << c.what;
        QStringList drawn;
        // A missing widget becomes an empty string, so the comparison fails with the whole list
        // printed instead of crashing on null.
        for (int i = 0; i < count; ++i)
            drawn << (view(popup(), 2 + i) ? view(popup(), 2 + i)->accessibleName() : "");
        EXPECT_EQ(drawn, rows) << c.what;
        EXPECT_EQ(popup().actions().size(), count + 6) << c.what;
    }
}

TEST_F(StatusControllerTest, CommandsReachTheirCallbacks) {
    int settings = 0, updates = 0;
    controller.showSettings = [&] { ++settings; };
    controller.checkUpdates = [&] { ++updates; };
    // The commands are spread over both menus, as each menu has its own actions leading to the
    // same callbacks.
    actionNamed(plain(), "Indstillinger…")->trigger();
    actionNamed(popup(), "Søg efter opdateringer…")->trigger();
    actionNamed(plain(), "Aktiv")->trigger();
    // The switch-off is allowed to arrive on a later turn of the event loop. The counters are read
    // after the wait, so a command delivered twice would be noticed.
    EXPECT_TRUE(waitUntil([&] { return !store.enabled(); }, 5000));
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(updates, 1);
}
