/*
 * Drives the tab that edits the ignored application IDs through its real widgets, over fake
 * platform services. A test typically stores a list of IDs, selects the tab and reads back what
 * the widgets show: row labels, the names on the remove buttons, the height of the list and the
 * items of the pop-up that adds an app. Edits are made by clicking a button or picking an item,
 * then checked in the store. The fixture is rebuilt for each test, so no list carries over.
 */
#include "SettingsTestSupport.hpp"
#include "controls/CallbackButton.hpp"
#include "controls/CallbackPopup.hpp"

#include <QFileDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace kvip::testing {
namespace {

class IgnoredTab : public SettingsTest {
protected:
    IgnoredTab() {
        platform.workspace.running = {runningApp("org.gnome.Notes", "Notes"),
                                      runningApp("mail", "Mail")};
        // What the system knows about the running ones (for names of listed IDs).
        for (const RunningApplication& app : platform.workspace.running) {
            // Names are found in two steps: the ID gives a desktop file and the file gives the
            // name, so "mail" leads to /usr/share/applications/mail.desktop and then to "Mail".
            // The dereferences rely on runningApp filling in all three fields.
            platform.workspace.locations[*app.appID] = *app.location;
            platform.workspace.displayNames[*app.location] = *app.localizedName;
        }
    }
    // The first call also builds the controller, while later calls select the tab again on the
    // same one.
    void open() { settingsOnTab(SettingsController::ignoredTab); }
    int listHeight() { return content()->findChild<QScrollArea*>()->height(); }
    // Fetch the pop-up again after an edit instead of keeping the pointer, since the tab's widgets
    // may have been replaced. Going through opened() makes the full offer available before items
    // are counted or read.
    CallbackPopup* addPopup() {
        return opened(
            findByName<CallbackPopup>(content(), QStringLiteral("Tilføj app til Ignorér")));
    }
    QStringList removeLabels() {
        QStringList labels;
        for (CallbackButton* button : content()->findChildren<CallbackButton*>()) {
            // This is the minus sign U+2212, not the ASCII hyphen; a button with any other text is
            // not counted as a row's remove button.
            if (button->text() == QStringLiteral("−")) {
                labels << button->accessibleName();
            }
        }
        return labels;
    }
};

// A long list: only the rows near the visible part are made (and looked up), and scrolled to
// the end the rows there name their own applications.
TEST_F(IgnoredTab, ALongListMakesOnlyTheRowsInSight) {
    std::vector<std::string> ignored;
    for (int i = 0; i < 3000; ++i) {
        ignored.push_back("org.example.Ignored" + std::to_string(i));
    }
    store->setIgnoredAppIDs(ignored);
    // Baseline taken before the window exists, so the limit below covers all lookups made while
    // building and showing the tab.
    const int queriesBefore = platform.workspace.locationQueries;
    settings().show();
    open();
    // At 44 per row, a list 236 high has room for about six rows, so 30 leaves a wide margin and
    // still fails if the 3000 rows are all built.
    EXPECT_LT(removeLabels().size(), 30);
    EXPECT_LT(platform.workspace.locationQueries - queriesBefore, 60);
    EXPECT_TRUE(removeLabels().contains("Fjern org.example.Ignored0 fra Ignorér"));
    EXPECT_EQ(listHeight(), 236);

    QScrollBar* bar = content()->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // A widget released with deleteLater stays among its parent's children until this event is
    // delivered. Without the flush, rows already scrolled away could still be found and counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList shown = removeLabels();
    EXPECT_LT(shown.size(), 30);
    EXPECT_TRUE(shown.contains("Fjern org.example.Ignored2999 fra Ignorér"));
    EXPECT_FALSE(shown.contains("Fjern org.example.Ignored0 fra Ignorér"));
    EXPECT_NE(findLabel(content(), QStringLiteral("org.example.Ignored2999 (ikke installeret)")),
              nullptr);
}

TEST_F(IgnoredTab, EmptyListSaysSoInA48High) {
    open();
    EXPECT_NE(findLabel(content(), QStringLiteral("Ingen apps ignoreres.")), nullptr);
    EXPECT_EQ(listHeight(), 48);
    EXPECT_EQ(addPopup()->currentText(), QStringLiteral("+ Tilføj app…"));
}

TEST_F(IgnoredTab, ListHeightIs44PerRowBetween48And236) {
    // One row needs 44 and is raised to 48, five need 220 and fit exactly, six need 264 and are
    // cut to 236, as are the 396 of nine.
    const std::pair<int, int> cases[] = {{1, 48}, {5, 220}, {6, 236}, {9, 236}};
    for (auto [rows, height] : cases) {
        std::vector<std::string> ids;
        for (int i = 0; i < rows; ++i) {
            ids.push_back("app" + std::to_string(i));
        }
        store->setIgnoredAppIDs(ids);
        open();
        EXPECT_EQ(listHeight(), height) << rows << " rows";
    }
}

TEST_F(IgnoredTab, RowsNameKnownAndUnknownApplications) {
    store->setIgnoredAppIDs({"org.gnome.Notes", "org.example.Gone"});
    open();
    EXPECT_NE(findLabel(content(), QStringLiteral("Notes")), nullptr);
    EXPECT_NE(findLabel(content(), QStringLiteral("org.example.Gone (ikke installeret)")), nullptr);
    // Rows keep the stored order. The button for an unknown app uses the bare ID, without the
    // suffix its label carries.
    EXPECT_EQ(removeLabels(),
              (QStringList{"Fjern Notes fra Ignorér", "Fjern org.example.Gone fra Ignorér"}));
    EXPECT_EQ(findLabel(content(), QStringLiteral("Ingen apps ignoreres.")), nullptr);
}

TEST_F(IgnoredTab, AddingAppendsAndDropsTheAppFromTheOffer) {
    store->setIgnoredAppIDs({"org.gnome.Notes"});
    open();
    CallbackPopup* popup = addPopup();
    // Item 0 is the placeholder. Notes is already ignored and so not offered, which makes Mail the
    // first real item.
    ASSERT_EQ(popup->itemText(1), QStringLiteral("Mail"));
    choose(popup, 1);

    EXPECT_EQ(store->ignoredAppIDs(), (std::vector<std::string>{"org.gnome.Notes", "mail"}));
    popup = addPopup();
    EXPECT_EQ(popup->currentText(), QStringLiteral("+ Tilføj app…"));
    // Items carry the application ID as their data, and findData answers -1 when no item has it.
    EXPECT_EQ(popup->findData(QStringLiteral("mail")), -1);
    EXPECT_EQ(popup->findData(QStringLiteral("org.gnome.Notes")), -1);
}

TEST_F(IgnoredTab, PickingThePlaceholderChangesNothing) {
    open();
    QWidget* before = content();
    const int writes = defaults.writes;
    // The placeholder is already current, so setting the index changes nothing by itself; the
    // activated signal that choose() emits is what reaches the handler.
    choose(addPopup(), 0);
    EXPECT_EQ(defaults.writes, writes);
    // The same view pointer means the tab was not rebuilt either.
    EXPECT_EQ(content(), before);
}

TEST_F(IgnoredTab, AnIDListedTwiceShowsTwoRowsAndGoesWithEither) {
    store->setIgnoredAppIDs({"mail", "org.gnome.Notes", "mail"});
    open();
    EXPECT_EQ(removeLabels().size(), 3);
    auto* remove = findByName<CallbackButton>(content(), QStringLiteral("Fjern Mail fra Ignorér"));
    ASSERT_NE(remove, nullptr);
    // Removal goes by ID and not by row: one click takes out both "mail" entries and leaves the
    // one between them.
    remove->click();
    EXPECT_EQ(store->ignoredAppIDs(), (std::vector<std::string>{"org.gnome.Notes"}));
    EXPECT_EQ(removeLabels(), (QStringList{"Fjern Notes fra Ignorér"}));
}

TEST_F(IgnoredTab, ChoosingAnIgnoredAppThroughOtherLeavesTheList) {
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("notes.desktop"));
    // An empty file is enough: the dialog needs an existing path to select, and the ID comes from
    // the fake's entryIDs.
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    platform.workspace.entryIDs[entry.toStdString()] = "org.gnome.Notes";
    store->setIgnoredAppIDs({"org.gnome.Notes"});
    settings().show();
    open();
    const int before = changes;

    CallbackPopup* popup = addPopup();
    // The last item opens a file dialog. The pick returns while the dialog is still open, which
    // lets the test find it and operate it.
    choose(popup, popup->count() - 1);
    auto* dialog = settings().window()->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(entry);
    // QFileDialog declares accept() as protected, but it is public in QDialog and virtual, so the
    // cast still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept(); // the dialog's Open button
    QCoreApplication::processEvents();
    EXPECT_EQ(store->ignoredAppIDs(), (std::vector<std::string>{"org.gnome.Notes"}));
    // The ID was already listed, so the store reports no change at all, not even a rewrite of the
    // same list.
    EXPECT_EQ(changes, before);
}

} // namespace
} // namespace kvip::testing
