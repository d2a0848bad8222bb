/*
 * Checks the pop-up that picks an application: which rows it holds before and after opening, which
 * row is current, and what it passes to its callback. The first fixture gives the test workspace
 * two running applications, has ApplicationPopups make the pop-up and gathers the callback's
 * values in `reported`. The second fixture builds on it for the last row, "Andet…", which opens a
 * file dialog under the settings window. Those tests show the window first, finish the dialog, run
 * pending events and only then compare the content widget with the earlier one.
 */
#include "SettingsTestSupport.hpp"
#include "controls/CallbackPopup.hpp"

#include <QFileDialog>
#include <QTemporaryDir>

namespace kvip::testing {
namespace {

// A row as the tests compare it. The defaulted equality lets a whole list be matched in a single
// expectation, so row order and row count are checked along with the texts.
struct Item {
    QString title;
    QVariant represented;
    bool operator==(const Item&) const = default;
};

// Lets GoogleTest print readable rows when lists differ. A row without data ends in empty
// brackets, as in "Ingen []".
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << item.title.toStdString() << " [" << item.represented.toString().toStdString()
               << "]";
}

// Reads the rows in order. A separator counts as a row in QComboBox, with empty text and no data,
// so it takes up an index of its own.
std::vector<Item> items(const CallbackPopup* popup) {
    std::vector<Item> result;
    for (int i = 0; i < popup->count(); ++i) {
        result.push_back({popup->itemText(i), popup->itemData(i, Qt::UserRole)});
    }
    return result;
}

class ApplicationPopup : public SettingsTest {
protected:
    ApplicationPopup() {
        // Notes comes before Mail here, the reverse of their order by name, so the list tests can
        // tell sorting from plain copying.
        platform.workspace.running = {runningApp("org.gnome.Notes", "Notes"),
                                      runningApp("mail", "Mail")};
    }
    // The pop-up as made, before anyone opens it.
    CallbackPopup* closedPopup(const std::optional<std::string>& selected, bool includeNone) {
        // The new pop-up is made first, then the previous one is deleted, so a pointer from an
        // earlier call must not be used after this.
        made_.reset(settings().findChild<ApplicationPopups*>()->make(
            selected, includeNone,
            [this](std::optional<std::string> chosen) { reported.push_back(chosen); }));
        return made_.get();
    }
    CallbackPopup* popup(const std::optional<std::string>& selected, bool includeNone) {
        return opened(closedPopup(selected, includeNone));
    }
    // One entry for each callback, in order; nullopt means that the "Ingen" row was chosen. It is
    // declared before `made_` and so outlives the pop-up whose callback writes to it.
    std::vector<std::optional<std::string>> reported;

private:
    std::unique_ptr<CallbackPopup> made_;
};

TEST_F(ApplicationPopup, OffersNoneTheApplicationsByNameAndOther) {
    CallbackPopup* menu = popup(std::nullopt, true);
    EXPECT_EQ(items(menu), (std::vector<Item>{{"Ingen", QVariant()},
                                              {"Mail", "mail"},
                                              {"Notes", "org.gnome.Notes"},
                                              {"", QVariant()}, // the separator
                                              {"Andet…", "__other__"}}));
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_EQ(menu->iconSize(), QSize(18, 18));
    EXPECT_FALSE(menu->itemIcon(1).isNull());
    // Icons are requested in list order, Mail before Notes, and from the path of the desktop entry
    // rather than the ID.
    EXPECT_EQ(platform.workspace.iconRequests,
              (std::vector<std::string>{"/usr/share/applications/mail.desktop",
                                        "/usr/share/applications/org.gnome.Notes.desktop"}));
}

// Until opened a pop-up shows its current value and asks neither the catalogue for its offer
// nor the workspace for icons: a tab of many rows over thousands of entries builds at once.
TEST_F(ApplicationPopup, ListsTheOfferOnlyOnceOpened) {
    CallbackPopup* menu = closedPopup("org.gnome.Notes", true);
    EXPECT_EQ(items(menu), (std::vector<Item>{{"Ingen", QVariant()},
                                              {"Notes", "org.gnome.Notes"},
                                              {"", QVariant()},
                                              {"Andet…", "__other__"}}));
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(platform.workspace.iconRequests.size(), 1u); // the current value's only

    menu->showPopup();
    EXPECT_EQ(items(menu), (std::vector<Item>{{"Ingen", QVariant()},
                                              {"Mail", "mail"},
                                              {"Notes", "org.gnome.Notes"},
                                              {"", QVariant()},
                                              {"Andet…", "__other__"}}));
    // Opening puts Mail ahead of Notes, so the current row moves from index 1 to 2. The text is
    // compared because it must stay the same.
    EXPECT_EQ(menu->currentText(), QStringLiteral("Notes"));
    // Opening asks for the icons of both listed applications, on top of the single request made
    // while closed: 1 + 2 = 3.
    EXPECT_EQ(platform.workspace.iconRequests.size(), 3u);
    menu->hidePopup();
    EXPECT_TRUE(reported.empty()) << "filling the list is no choice";
}

TEST_F(ApplicationPopup, WithoutNoneStartsWithThePlaceholderAndLeavesIgnoredAppsOut) {
    // Mail is still running, so its absence below comes from this setting alone.
    store->setIgnoredAppIDs({"mail"});
    CallbackPopup* menu = popup(std::nullopt, false);
    EXPECT_EQ(items(menu), (std::vector<Item>{{"+ Tilføj app…", "__placeholder__"},
                                              {"Notes", "org.gnome.Notes"},
                                              {"", QVariant()},
                                              {"Andet…", "__other__"}}));
}

TEST_F(ApplicationPopup, ShowsACurrentValueThatIsNotOffered) {
    // Known has a desktop entry but is not running, so it is outside the offer and takes its title
    // from the entry. Gone has no entry at all, so its ID has to serve as the title.
    platform.workspace.locations["org.example.Known"] = "/opt/known/known.desktop";
    platform.workspace.displayNames["/opt/known/known.desktop"] = "Known";
    struct Case {
        std::string selected;
        QString title;
    };
    const Case cases[] = {{"org.example.Known", "Known"},
                          {"org.example.Gone", "org.example.Gone (ikke installeret)"}};
    for (const Case& c : cases) {
        CallbackPopup* menu = popup(c.selected, true);
        // The two usual applications are followed by the extra row for the current value: Ingen 0,
        // Mail 1, Notes 2, current value 3, separator 4, "Andet…" 5. The assertion stops the test
        // before index 3 is read from a shorter list.
        ASSERT_EQ(menu->count(), 6);
        EXPECT_EQ((Item{menu->itemText(3), menu->itemData(3)}),
                  (Item{c.title, QString::fromStdString(c.selected)}));
        EXPECT_EQ(menu->currentIndex(), 3);
        EXPECT_TRUE(menu->itemIcon(3).isNull());
    }
}

TEST_F(ApplicationPopup, ReportsTheChosenApplicationOrNoneButNotThePlaceholder) {
    CallbackPopup* menu = popup("mail", true);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Mail"));
    choose(menu, 2);
    choose(menu, 0);
    EXPECT_EQ(reported, (std::vector<std::optional<std::string>>{"org.gnome.Notes", std::nullopt}));

    reported.clear();
    // With no "Ingen" row, index 0 is the placeholder, and choosing it must not reach the
    // callback.
    choose(popup(std::nullopt, false), 0);
    EXPECT_TRUE(reported.empty());
}

class OtherApplication : public ApplicationPopup {
protected:
    // Gives null while no dialog is open, so the tests assert on the result before using it.
    QFileDialog* openDialog() { return settings().window()->findChild<QFileDialog*>(); }
};

TEST_F(OtherApplication, CancellingKeepsTheValueAndRebuilds) {
    settings().show();
    // Kept only to compare addresses. The rebuild replaces this widget, so it must not be
    // dereferenced afterwards.
    QWidget* before = content();
    CallbackPopup* menu = popup("mail", true);
    // "Andet…" is the last row however many applications are offered.
    choose(menu, menu->count() - 1);
    // While the dialog is up the pop-up shows the current value again.
    EXPECT_EQ(menu->currentText(), QStringLiteral("Mail"));
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty());
    EXPECT_NE(content(), before);
}

TEST_F(OtherApplication, ChoosingAnEntryReportsItsIDAndRebuilds) {
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("other.desktop"));
    QFile file(entry);
    // The file only has to exist and stays empty: the ID comes from the `entryIDs` mapping below,
    // not from the file's contents.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    platform.workspace.entryIDs[entry.toStdString()] = "org.example.Other";

    settings().show();
    QWidget* before = content();
    // Row 4 is "Andet…": Ingen 0, Mail 1, Notes 2, separator 3.
    choose(popup(std::nullopt, true), 4);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(entry);
    // QFileDialog declares accept() as protected while QDialog has it public. The call through the
    // base is virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept(); // the dialog's Open button
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, (std::vector<std::optional<std::string>>{"org.example.Other"}));
    EXPECT_NE(content(), before);
}

} // namespace
} // namespace kvip::testing
