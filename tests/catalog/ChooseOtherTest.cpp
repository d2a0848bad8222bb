/*
 * Tests choosing an application by file, with real Qt dialogs and a fake workspace. A test opens
 * the dialog, picks a file and accepts, then reads the count and the value that the completion
 * left in the fixture. Alerts are looked up among the window's children. Whether a file has an
 * application ID is decided by the fake's entryIDs, so a test that expects a file to be accepted
 * fills that in before choosing.
 */
#include "EnglishLocale.hpp"
#include "catalog/AppCatalog.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using kvip::testing::waitUntil;

namespace kvip {
namespace {

class ChooseOtherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        catalog = std::make_unique<AppCatalog>(platform.workspace);
        catalog->onRefresh = [this] { ++refreshes; };
        window.show();
    }

    // The dialog takes existing files only, so a real one is written. Its content is the same for
    // every name: the ID and the display name come from the fake workspace, as "Mid.app" shows
    // further down.
    std::string entryFile(const QString& name) {
        const auto path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=App\nExec=true\n");
        return path.toStdString();
    }
    // Opens the dialog and returns it; the completion's report lands in `reported`.
    QFileDialog* openDialog() {
        catalog->chooseOther(&window, [this](std::optional<std::string> id) {
            ++completions;
            reported = std::move(id);
        });
        // chooseOther() returns while the dialog is still open, and the dialog is a child of the
        // window. The result is null if none was opened.
        return window.findChild<QFileDialog*>();
    }
    void choose(QFileDialog* dialog, const std::string& path) {
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's Open button does
    }
    QMessageBox* alert() { return window.findChild<QMessageBox*>(); }

    testing::EnglishLocale locale;
    QTemporaryDir folder;
    fakes::FakePlatform platform;
    // Declared after the platform, so it is destroyed before the workspace it refers to.
    std::unique_ptr<AppCatalog> catalog;
    QWidget window;
    int refreshes = 0;
    int completions = 0;
    std::optional<std::string> reported;
};

TEST_F(ChooseOtherTest, OffersDesktopEntriesInAWindowModalDialog) {
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The texts are Danish even though the fixture sets an English locale, which is there for the
    // order of names.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vælg en app"));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().first().endsWith(QStringLiteral("(*.desktop)")));
    // The start folder need not exist on every machine, so it is compared only where it does.
    if (QDir(AppCatalog::startFolder).exists()) {
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromUtf8(AppCatalog::startFolder));
    }
    EXPECT_EQ(completions, 0); // nothing is reported while the dialog is open
}

// The count is what proves the call: reported is nullopt from the start, so its value alone would
// look the same if the completion had never run.
TEST_F(ChooseOtherTest, CancellingReportsNothingWithoutAnAlert) {
    openDialog()->reject();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(reported, std::nullopt);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(ChooseOtherTest, AFileWithoutAnApplicationIDShowsTheAlertAndReportsNothing) {
    // This path gets no entry in entryIDs, which is what makes it a file without an ID.
    choose(openDialog(), entryFile("stray.desktop"));
    EXPECT_EQ(completions, 1); // at once, not after the alert
    EXPECT_EQ(reported, std::nullopt);
    auto* box = alert();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("Appen kunne ikke tilføjes"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Vælg en app (.desktop-fil) med et gyldigt app-ID."));
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_TRUE(catalog->apps().empty());
}

// The new entry goes to its place between Alpha and Zulu, not to the end of the list.
TEST_F(ChooseOtherTest, AChosenApplicationJoinsTheListInNameOrder) {
    platform.workspace.installed = {
        {"org.example.Alpha", "Alpha", "/apps/org.example.Alpha.desktop"},
        {"org.example.Zulu", "Zulu", "/apps/org.example.Zulu.desktop"}};
    catalog->refresh();
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }, 10000));

    const auto path = entryFile("org.example.Mid.desktop");
    platform.workspace.entryIDs[path] = "org.example.Mid";
    platform.workspace.displayNames[path] = "Mid.app";
    choose(openDialog(), path);

    EXPECT_EQ(reported, "org.example.Mid");
    EXPECT_EQ(catalog->apps(),
              (std::vector<InstalledApp>{
                  {"org.example.Alpha", "Alpha", "/apps/org.example.Alpha.desktop"},
                  {"org.example.Mid", "Mid.app", path},
                  {"org.example.Zulu", "Zulu", "/apps/org.example.Zulu.desktop"},
              }));
    EXPECT_EQ(refreshes, 1); // adding is not a refresh
    EXPECT_EQ(alert(), nullptr);
}

// The chosen file has the listed ID but another path. The ID is reported, and the listed entry
// keeps its old name and path.
TEST_F(ChooseOtherTest, AnApplicationAlreadyListedIsReportedAndTheListStays) {
    platform.workspace.installed = {{"org.example.Edit", "Edit", "/apps/org.example.Edit.desktop"}};
    catalog->refresh();
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }, 10000));
    const auto listed = catalog->apps();

    const auto path = entryFile("org.example.Edit.desktop");
    platform.workspace.entryIDs[path] = "org.example.Edit";
    choose(openDialog(), path);

    EXPECT_EQ(reported, "org.example.Edit");
    EXPECT_EQ(catalog->apps(), listed);
}

TEST_F(ChooseOtherTest, AChoiceAfterTheCatalogueIsGoneIsStillReported) {
    auto* dialog = openDialog();
    const auto path = entryFile("org.example.Late.desktop");
    platform.workspace.entryIDs[path] = "org.example.Late";
    // The dialog belongs to the window and lives on, so the completion has to work without the
    // catalogue.
    catalog.reset();
    choose(dialog, path);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(reported, "org.example.Late");
}

} // namespace
} // namespace kvip
