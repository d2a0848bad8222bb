/*
 * Tests the settings tab that edits the list of shake actions, through the widgets a user would
 * touch. A test fills the store, opens or renders the settings, operates popups, letter fields and
 * buttons, and then reads back the store, the widgets or both. Changes inside a row must leave the
 * widgets in place, while a render or a change in the number of rows is followed by a fresh
 * lookup. LettersUnreadable uses the same setup on a platform that denies reading held keys.
 */
#include "SettingsTestSupport.hpp"
#include "controls/CallbackButton.hpp"
#include "controls/CallbackPopup.hpp"
#include "controls/LetterField.hpp"
#include "settings/LazyRows.hpp"
#include "settings/RowsAndColumns.hpp"

#include <QFocusEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace kvip::testing {
namespace {

using Modifier = ShakeAction::Modifier;

// An absent key code means no letter. Code 0 is a letter like any other, so the default has to be
// nullopt and not 0.
ShakeAction action(Modifier modifier, std::optional<std::uint16_t> keyCode = std::nullopt,
                   std::optional<std::string> appID = std::nullopt) {
    return ShakeAction{modifier, keyCode, std::move(appID)};
}

// Finds hidden labels too: a row has its label whether or not it is a duplicate, so the result has
// one entry for each built row.
QList<QLabel*> warnings(const QWidget* content) {
    return content->findChildren<QLabel*>(QStringLiteral("duplicateWarning"));
}

std::vector<bool> shownWarnings(const QWidget* content) {
    std::vector<bool> shown;
    for (QLabel* warning : warnings(content)) {
        // isHidden tells whether the label itself was hidden. isVisible would be false for all of
        // them while the window is not shown, as in the tests that never call show().
        shown.push_back(!warning->isHidden());
    }
    return shown;
}

// Records what the store held when a widget lost the keyboard focus.
class FocusOutProbe : public QObject {
public:
    FocusOutProbe(QWidget* watched, std::function<void()> onFocusOut)
        : onFocusOut_(std::move(onFocusOut)) {
        // A filter sees the event before the widget handles it, so the callback runs ahead of the
        // widget's own focus handling.
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            onFocusOut_();
        }
        return false;
    }

private:
    std::function<void()> onFocusOut_;
};

class ActionsTab : public SettingsTest {
protected:
    LetterField* letterField(int row) {
        auto fields = content()->findChildren<LetterField*>();
        // Counts only the fields that exist at the moment. In a long list that is not the position
        // in the store, so the test for it looks inside the row instead.
        return row < fields.size() ? fields[row] : nullptr;
    }
    // Labels count from 1 while row counts from 0. A row that is not built has no popup, and the
    // result is then null.
    CallbackPopup* modifierPopup(int row) {
        return findByName<CallbackPopup>(content(),
                                         QStringLiteral("Modifier, handling %1").arg(row + 1));
    }
    CallbackPopup* applicationPopup(int row) {
        return opened(findByName<CallbackPopup>(
            content(), QStringLiteral("Åbn app, handling %1").arg(row + 1)));
    }
    int listHeight() { return content()->findChild<QScrollArea*>()->height(); }
    QLabel* lettersUnreadableNotice() { return control<QLabel>("lettersUnreadableNotice"); }
    // Showing rebuilds: the field is looked up afterwards.
    void showAndFocus(int row) {
        settings().show();
        // Focus is given only in an active window, so without this wait the field might never get
        // it. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings().window()));
        LetterField* field = letterField(row);
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    }
};

int separatorHeight() {
    // The separator has no owner here, so the temporary pointer deletes it at the end of the
    // statement. Its height is asked for, as it can depend on the style.
    return std::unique_ptr<QFrame>(separator())->sizeHint().height();
}

TEST_F(ActionsTab, ListAreaHeightFollowsRowsAndDuplicates) {
    const int line = separatorHeight();
    struct Case {
        const char* what;
        std::vector<ShakeAction> actions;
        int height;
    };
    // With a line of height L, the duplicate case comes to 126 + L. Five rows need at least 5 * 50
    // = 250 and are held at 236, whatever L is.
    const Case cases[] = {
        {"no actions", {}, 48},
        {"one row", {action(Modifier::none)}, 50},
        {"a duplicate row counts 76",
         {action(Modifier::none), action(Modifier::none)},
         50 + 76 + line},
        {"five rows ask for 250 and get 236",
         {action(Modifier::none), action(Modifier::option), action(Modifier::command),
          action(Modifier::control), action(Modifier::none, 0)},
         236},
    };
    for (const Case& c : cases) {
        store->setActions(c.actions);
        settings().render();
        EXPECT_EQ(listHeight(), c.height) << c.what;
    }
}

// The separators between the rows take room, too: the rows show whole, at full width and
// without a scroll bar, until the list reaches its largest height.
TEST_F(ActionsTab, RowsAndTheirSeparatorsFitWithoutAScrollBar) {
    const int line = separatorHeight();
    struct Case {
        const char* what;
        std::vector<ShakeAction> actions;
        int height;
        bool scrolls;
    };
    // Four plain rows take 200 and three lines, which together must not exceed the limit of 236
    // for the case to need no scroll bar.
    const Case cases[] = {
        {"two rows", {action(Modifier::none), action(Modifier::option)}, 2 * 50 + line, false},
        {"a duplicate among three",
         {action(Modifier::none), action(Modifier::none), action(Modifier::option)},
         50 + 76 + 50 + 2 * line,
         false},
        {"four rows",
         {action(Modifier::none), action(Modifier::option), action(Modifier::command),
          action(Modifier::control)},
         4 * 50 + 3 * line,
         false},
        {"five rows scroll",
         {action(Modifier::none), action(Modifier::option), action(Modifier::command),
          action(Modifier::control), action(Modifier::none, 0)},
         236,
         true},
    };
    settings().show();
    for (const Case& c : cases) {
        store->setActions(c.actions);
        settings().render();
        auto* list = content()->findChild<QScrollArea*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        // Pending layout work has to run before heights and widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(list->height(), c.height) << c.what;
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, c.scrolls) << c.what;
        if (!c.scrolls) {
            // A scroll bar beside the rows would take some of their width.
            for (QWidget* row : content()->findChildren<QWidget*>(QStringLiteral("actionRow")))
                EXPECT_EQ(row->width(), list->width()) << c.what;
        }
    }
}

TEST_F(ActionsTab, RowsAreAsTallAsTheListAreaCountsThem) {
    store->setActions({action(Modifier::none), action(Modifier::none)});
    settings();
    const auto rows = content()->findChildren<QWidget*>(QStringLiteral("actionRow"));
    ASSERT_EQ(rows.size(), 2);
    // The list heights expected above are sums of 50 and 76. If a real row needed more, it would
    // not fit the room counted for it.
    EXPECT_EQ(rows[0]->sizeHint().height(), 50);
    EXPECT_EQ(rows[1]->sizeHint().height(), 76);
}

TEST_F(ActionsTab, AddingAppendsAnOptionRowWithoutLetterOrApplication) {
    settings();
    EXPECT_EQ(listHeight(), 48);
    findByText<CallbackButton>(content(), QStringLiteral("+ Tilføj handling"))->click();

    ASSERT_EQ(store->actions().size(), 1u);
    EXPECT_EQ(store->actions()[0], action(Modifier::option));
    EXPECT_EQ(modifierPopup(0)->currentText(), QStringLiteral("⌥ Option"));
    EXPECT_EQ(letterField(0)->text(), QString());
    EXPECT_EQ(applicationPopup(0)->currentText(), QStringLiteral("Ingen"));
    EXPECT_EQ(listHeight(), 50);
}

TEST_F(ActionsTab, RowShowsItsActionWithNumberedAccessibilityLabels) {
    store->setActions({action(Modifier::none), action(Modifier::control, 46)});
    settings();
    EXPECT_EQ(modifierPopup(1)->currentText(), QStringLiteral("⌃ Control"));
    QStringList titles;
    for (int i = 0; i < modifierPopup(1)->count(); ++i) {
        titles << modifierPopup(1)->itemText(i);
    }
    // The order matters elsewhere in these tests: choose takes an index, so 2 is Command and 3 is
    // Control.
    EXPECT_EQ(titles, (QStringList{"Ingen", "⌥ Option", "⌘ Command", "⌃ Control"}));
    EXPECT_EQ(letterField(1)->text(), QStringLiteral("M"));
    auto* remove = findByName<CallbackButton>(content(), QStringLiteral("Fjern handling 2"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("−"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Fjern handling"));
}

TEST_F(ActionsTab, WarningsFollowModifierChangesAtOnceWithoutRebuild) {
    store->setActions({action(Modifier::none), action(Modifier::none)});
    settings();
    QWidget* before = content();
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, true}));

    choose(modifierPopup(1), 2);
    EXPECT_EQ(store->actions()[1].modifier, Modifier::command);
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, false}));

    // Row 0 now matches row 1, and the warning goes to the lower row although the upper one was
    // changed.
    choose(modifierPopup(0), 2);
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, true}));
    EXPECT_EQ(content(), before);
}

TEST_F(ActionsTab, ThreeRowsWithOneCombinationWarnOnTheLowerTwo) {
    store->setActions(
        {action(Modifier::option, 0), action(Modifier::option, 0), action(Modifier::option, 0)});
    settings();
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, true, true}));
}

TEST_F(ActionsTab, LetterChangesStoreTheKeyCodeAndUpdateWarningsWithoutRebuild) {
    store->setActions({action(Modifier::option, 46), action(Modifier::option)});
    settings();
    QWidget* before = content();

    QTest::keyClick(letterField(1), Qt::Key_M);
    EXPECT_EQ(store->actions()[1].keyCode, std::optional<std::uint16_t>(46));
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, true}));

    // Clearing the letter stores no code at all, so option alone no longer equals option with 46
    // in the row above.
    QTest::keyClick(letterField(1), Qt::Key_Backspace);
    EXPECT_EQ(store->actions()[1].keyCode, std::nullopt);
    EXPECT_EQ(shownWarnings(content()), (std::vector<bool>{false, false}));
    EXPECT_EQ(content(), before);
}

TEST_F(ActionsTab, LetterNoKeyOfTheLayoutTypesLeavesNoKeyCode) {
    platform.layout.characters.erase(12); // no key types "q" any more
    store->setActions({action(Modifier::option)});
    settings();
    // The field keeps showing the letter typed, yet the action is stored as one without a letter.
    QTest::keyClick(letterField(0), Qt::Key_Q);
    EXPECT_EQ(letterField(0)->text(), QStringLiteral("Q"));
    EXPECT_EQ(store->actions()[0].keyCode, std::nullopt);
}

TEST_F(ActionsTab, ChoosingAnApplicationAndNoneStoresIt) {
    platform.workspace.running = {runningApp("org.gnome.Notes", "Notes")};
    store->setActions({action(Modifier::none, std::nullopt, "org.gnome.Notes")});
    settings();
    CallbackPopup* popup = applicationPopup(0);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Notes"));

    // Entry 0 is none and entry 1 the one running application.
    choose(popup, 0);
    EXPECT_EQ(store->actions()[0].appID, std::nullopt);
    choose(popup, 1);
    EXPECT_EQ(store->actions()[0].appID, std::optional<std::string>("org.gnome.Notes"));
}

TEST_F(ActionsTab, RemovingARowRemovesThatAction) {
    store->setActions(
        {action(Modifier::none), action(Modifier::option), action(Modifier::command)});
    settings();
    findByName<CallbackButton>(content(), QStringLiteral("Fjern handling 2"))->click();
    EXPECT_EQ(store->actions(),
              (std::vector<ShakeAction>{action(Modifier::none), action(Modifier::command)}));
    EXPECT_EQ(warnings(content()).size(), 2);
    // The rows are numbered afresh: the third action is now handling 2.
    EXPECT_EQ(findByName<CallbackButton>(content(), QStringLiteral("Fjern handling 3")), nullptr);
}

TEST_F(ActionsTab, RemovingARowEndsTheEditFirst) {
    store->setActions({action(Modifier::none), action(Modifier::option)});
    showAndFocus(0);
    LetterField* field = letterField(0);
    // Stays empty unless the field loses focus, which keeps that failure apart from a wrong count.
    std::optional<std::size_t> actionsAtFocusOut;
    FocusOutProbe probe(field, [&] { actionsAtFocusOut = store->actions().size(); });

    // The field must lose focus while both actions are still stored. An edit ended after the
    // removal would meet the other action at index 0.
    findByName<CallbackButton>(content(), QStringLiteral("Fjern handling 1"))->click();
    EXPECT_EQ(actionsAtFocusOut, std::optional<std::size_t>(2));
    EXPECT_EQ(store->actions(), (std::vector<ShakeAction>{action(Modifier::option)}));
}

// A list far longer than the window: only the rows near the visible part exist, and wherever
// the list is scrolled they show their own actions at their own places.
TEST_F(ActionsTab, ALongListShowsTheRightRowsWhereverItIsScrolled) {
    constexpr int count = 2000;
    std::vector<ShakeAction> actions;
    for (int i = 0; i < count; ++i) {
        // Four plain rows, then every row repeats an earlier combination: duplicates are taller.
        actions.push_back(action(ShakeAction::allCases[static_cast<std::size_t>(i % 4)]));
    }
    // No other row has this combination, so the last row is 50 high and shows no warning.
    actions[count - 1] = action(Modifier::control, 46); // M, the only letter
    store->setActions(actions);
    settings().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings().window()));
    auto* area = content()->findChild<QScrollArea*>();
    auto* rows = area->widget()->findChild<LazyRows*>();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->count(), count);
    // Counts the rows that exist as widgets, not the 2000 in the list.
    const auto built = [&] {
        return content()->findChildren<QWidget*>(QStringLiteral("actionRow"));
    };
    EXPECT_LT(built().size(), 30);
    EXPECT_NE(modifierPopup(0), nullptr);
    EXPECT_EQ(modifierPopup(count - 1), nullptr);
    // The first four and the last rows of 50, the others of 76, with a line between each two.
    const int line = rows->top(1) - 50;
    // For 2000 rows this is 250 + 1995 * 76 = 151870, plus 1999 lines. The total includes rows
    // that have not been built.
    EXPECT_EQ(rows->sizeHint().height(), 5 * 50 + (count - 5) * 76 + (count - 1) * line);

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Rows scrolled away may be waiting in deleteLater. Unless those deletions are carried out
    // here, findChildren would still return them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(built().size(), 30);
    EXPECT_EQ(modifierPopup(0), nullptr);
    ASSERT_NE(modifierPopup(count - 1), nullptr);
    EXPECT_EQ(modifierPopup(count - 1)->currentText(), QStringLiteral("⌃ Control"));
    EXPECT_EQ(modifierPopup(count - 2)->currentText(), QStringLiteral("⌘ Command"));
    QWidget* last = modifierPopup(count - 1);
    // The popup may sit several widgets deep, so climb to the row that contains it.
    while (last && last->objectName() != QStringLiteral("actionRow")) {
        last = last->parentWidget();
    }
    ASSERT_NE(last, nullptr);
    // A built row must lie at the offset that LazyRows works out for its index.
    EXPECT_EQ(last->geometry().top(), rows->top(count - 1));
    EXPECT_EQ(last->findChild<LetterField*>()->text(), QStringLiteral("M"));
    EXPECT_TRUE(last->findChild<QLabel*>(QStringLiteral("duplicateWarning"))->isHidden());
    QWidget* before = modifierPopup(count - 2)->parentWidget();
    while (before->objectName() != QStringLiteral("actionRow")) {
        before = before->parentWidget();
    }
    EXPECT_FALSE(before->findChild<QLabel*>(QStringLiteral("duplicateWarning"))->isHidden());

    // A change far down reaches the rows there at once: control + M again, one row up.
    choose(modifierPopup(count - 2), 3);
    LetterField* field = before->findChild<LetterField*>();
    field->setText(QStringLiteral("M"));
    // setText does not emit textEdited, so the signal that typing would send is emitted by hand.
    emit field->textEdited(field->text());
    EXPECT_EQ(store->actions()[count - 2], action(Modifier::control, 46));
    // Both rows now hold control with 46. The lower one, still the same widget, gains the warning
    // and grows from 50 to 76.
    EXPECT_FALSE(last->findChild<QLabel*>(QStringLiteral("duplicateWarning"))->isHidden());
    EXPECT_EQ(last->geometry().height(), 76);
}

// GNOME on Wayland: no letter key held for another window can be read.
class LettersUnreadable : public ActionsTab {
protected:
    LettersUnreadable() { platform.keys.granted = false; }
};

TEST_F(LettersUnreadable, TheNoticeSaysWhereLettersWorkOnceAnActionHasALetter) {
    store->setActions({action(Modifier::option), action(Modifier::command)});
    settings().show();
    EXPECT_EQ(lettersUnreadableNotice(), nullptr);
    QTest::keyClick(letterField(0), Qt::Key_A);
    // The notice appears with a render, so the tab is rendered again after the key press.
    settings().render();
    QLabel* notice = lettersUnreadableNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              QStringLiteral("Bogstavgenveje kræver en X11-session. Under Wayland kan Kvip AI ikke "
                             "se, hvilke bogstaver der holdes nede, så et kvip bruger handlingen "
                             "uden bogstav."));
}

TEST_F(LettersUnreadable, NoticeGoesAtTheNextRebuildOnceNoActionHasALetter) {
    store->setActions({action(Modifier::option, 0)});
    settings();
    ASSERT_NE(lettersUnreadableNotice(), nullptr);
    QTest::keyClick(letterField(0), Qt::Key_Backspace);
    // The edit alone does not take the notice away; the render below does.
    EXPECT_NE(lettersUnreadableNotice(), nullptr);
    settings().render();
    EXPECT_EQ(lettersUnreadableNotice(), nullptr);
}

TEST_F(ActionsTab, WhereHeldKeysCanBeReadNoNoticeAppears) {
    store->setActions({action(Modifier::option, 0), action(Modifier::command)});
    settings().show();
    QTest::keyClick(letterField(1), Qt::Key_C);
    settings().render();
    // Letters are in use here too, so only the readable keys explain the missing notice.
    EXPECT_EQ(lettersUnreadableNotice(), nullptr);
}

} // namespace
} // namespace kvip::testing
