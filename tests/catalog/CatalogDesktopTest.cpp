// The catalogue on the real Linux backend: desktop entries generated in private XDG folders,
// read through GIO. Runs inside the desktop fixture (the backend needs an X display).

#include "EnglishLocale.hpp"
#include "catalog/AppCatalog.hpp"
#include "kvip/linux/LinuxPlatform.hpp"
#include "kvip/testsupport/TestMain.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using kvip::testing::waitUntil;

namespace kvip {
namespace {

// Points to the static folder inside makeFolders() and does not own it. It is null until that
// function has run, so the two path helpers below must not be called earlier.
QTemporaryDir* folders = nullptr;

QString homeEntries() {
    return folders->filePath(QStringLiteral("home/applications"));
}
QString systemEntries() {
    return folders->filePath(QStringLiteral("system/applications"));
}

// Creates the parent folders as needed and writes the lines that all the entries share. The
// caller's keys follow directly, so each of them has to end with its own line break.
void writeEntry(const QString& path, const QByteArray& keys) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write("[Desktop Entry]\nType=Application\nExec=true\n" + keys);
}

// Written before GLib first reads the XDG variables.
void writeEntries() {
    // The entries cover separate cases. Shadow lies in both folders, and the home copy should win.
    // Hidden asks not to be shown. Nested lies in a subfolder, which becomes part of its ID:
    // vendor/org.example.Nested.desktop is "vendor-org.example.Nested". The names "app 10" and
    // "App 9" test number order without regard to case.
    writeEntry(homeEntries() + "/org.example.Editor.desktop", "Name=Editor\n");
    writeEntry(homeEntries() + "/org.example.Shadow.desktop", "Name=Home Shadow\n");
    writeEntry(homeEntries() + "/org.example.Hidden.desktop", "Name=Hidden\nNoDisplay=true\n");
    writeEntry(homeEntries() + "/org.example.Bundle.desktop", "Name=Bundle.app Tool\n");
    writeEntry(homeEntries() + "/vendor/org.example.Nested.desktop", "Name=app 10\n");
    writeEntry(systemEntries() + "/org.example.Shadow.desktop", "Name=System Shadow\n");
    writeEntry(systemEntries() + "/org.example.Nine.desktop", "Name=App 9\n");
}

// Private XDG folders with the entries, before GLib and the backend first read the variables.
void makeFolders() {
    // Static, so the folder outlives all the tests and is removed when the program ends.
    static QTemporaryDir temporary;
    folders = &temporary;
    writeEntries();
    qputenv("XDG_DATA_HOME", temporary.filePath(QStringLiteral("home")).toUtf8());
    // Replacing the system folders as well keeps the machine's own applications out of the list,
    // which is compared as a whole.
    qputenv("XDG_DATA_DIRS", temporary.filePath(QStringLiteral("system")).toUtf8());
    initializeLinuxBackend();
}
// Built during static initialization, so the function is handed over before main() starts.
const kvip::testing::BeforeApplication privateFolders{&makeFolders};

// One platform serves the whole suite, while each test starts with a new, empty catalogue and a
// refresh count of 0.
class CatalogDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // The raw static pointer takes over ownership here, and TearDownTestSuite() deletes the
        // object. If creation fails, the text in error goes into the failure message.
        platform = LinuxPlatform::create(&error).release();
        ASSERT_NE(platform, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete platform;
        platform = nullptr;
    }
    void SetUp() override {
        catalog = std::make_unique<AppCatalog>(*platform->services().workspace);
        catalog->onRefresh = [this] { ++refreshes; };
    }

    static LinuxPlatform* platform;
    testing::EnglishLocale locale;
    std::unique_ptr<AppCatalog> catalog;
    int refreshes = 0;
};

LinuxPlatform* CatalogDesktopTest::platform = nullptr;

// Seven files give five rows: Hidden is left out, and the system's Shadow is covered by the one in
// home. Digits count by value, so "App 9" comes before "app 10".
TEST_F(CatalogDesktopTest, ListsTheShownEntriesOnceInNameOrder) {
    catalog->refresh();
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }, 30000));
    const auto home = homeEntries().toStdString();
    const auto system = systemEntries().toStdString();
    EXPECT_EQ(
        catalog->apps(),
        (std::vector<InstalledApp>{
            {"org.example.Nine", "App 9", system + "/org.example.Nine.desktop"},
            {"vendor-org.example.Nested", "app 10", home + "/vendor/org.example.Nested.desktop"},
            {"org.example.Bundle", "Bundle.app Tool", home + "/org.example.Bundle.desktop"},
            {"org.example.Editor", "Editor", home + "/org.example.Editor.desktop"},
            {"org.example.Shadow", "Home Shadow", home + "/org.example.Shadow.desktop"},
        }));
}

// Without a scan the backend itself is asked for the ID. The entry it finds is returned but not
// added to the list.
TEST_F(CatalogDesktopTest, FindsApplicationsBeforeAnyScan) {
    EXPECT_EQ(catalog->app("org.example.Editor"),
              (InstalledApp{"org.example.Editor", "Editor",
                            (homeEntries() + "/org.example.Editor.desktop").toStdString()}));
    EXPECT_EQ(catalog->app("org.example.Missing"), std::nullopt);
    EXPECT_TRUE(catalog->apps().empty());
}

TEST_F(CatalogDesktopTest, ChoosingAddsOnlyEntriesTheDesktopCanFindByID) {
    QWidget window;
    window.show();
    // The second field is the ID the completion should receive; nullopt stands for a refused file,
    // which also has to raise an alert.
    const struct {
        QString file;
        std::optional<std::string> reported;
    } cases[] = {
        {homeEntries() + "/org.example.Editor.desktop", "org.example.Editor"},
        // The system copy is hidden by the home one: its ID finds another file.
        {systemEntries() + "/org.example.Shadow.desktop", std::nullopt},
        {folders->filePath(QStringLiteral("elsewhere.desktop")), std::nullopt},
        // No file to read: opening it would wait for a writer for ever.
        {homeEntries() + "/org.example.Fifo.desktop", std::nullopt},
    };
    // A well-formed entry, but outside the folders where applications are looked up, so no ID
    // leads to it.
    writeEntry(cases[2].file, "Name=Elsewhere\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(cases[3].file).constData(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The outer optional tells whether the completion ran, the inner one what it reported. A
        // refusal therefore still gives has_value() true, with nullopt inside.
        std::optional<std::optional<std::string>> reported;
        catalog->chooseOther(&window, [&](std::optional<std::string> id) { reported = id; });
        auto* dialog = window.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(c.file);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(*reported, c.reported);
        auto* alert = window.findChild<QMessageBox*>();
        EXPECT_EQ(alert != nullptr, !c.reported.has_value());
        // Both are deleted in each round, as findChild() could otherwise return the previous
        // round's dialog or alert.
        delete alert;
        delete dialog;
    }
    // The folders are shared by the whole suite, so the FIFO must not stay behind for other tests.
    QFile::remove(cases[3].file);
}

// A package update writes many entries at once: the catalogue lists them all, and the platform
// reports the burst a few times at most, not once per file.
TEST_F(CatalogDesktopTest, ABurstOfNewEntriesIsFollowedInAFewReports) {
    // The catalogue follows changes only once its list has been filled, so a full scan comes
    // first.
    catalog->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 30000));
    Workspace& workspace = *platform->services().workspace;
    int reports = 0;
    const ObserverToken token = workspace.observeApplicationChanges([&] { ++reports; });
    constexpr int burst = 60;
    for (int i = 0; i < burst; ++i) {
        writeEntry(homeEntries() + QStringLiteral("/org.example.Burst%1.desktop").arg(i),
                   QStringLiteral("Name=Burst %1\n").arg(i).toUtf8());
    }
    const auto lists = [&](const std::string& id) { return catalog->app(id).has_value(); };
    // Waits for the list to hold all 60 entries instead of for one report, since the burst may
    // arrive spread over several updates.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& apps = catalog->apps();
            return std::count_if(apps.begin(), apps.end(), [](const InstalledApp& app) {
                       return app.appID.starts_with("org.example.Burst");
                   }) == burst;
        },
        60000));
    EXPECT_TRUE(lists("org.example.Burst0"));
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, 5);
    // One callback for the first scan and at most one for each of the five reports allowed above.
    EXPECT_LE(refreshes, 1 + 5);

    // Checks that removals are followed too, and leaves the shared folder as the other tests
    // expect it.
    for (int i = 0; i < burst; ++i) {
        QFile::remove(homeEntries() + QStringLiteral("/org.example.Burst%1.desktop").arg(i));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(
                catalog->apps().begin(), catalog->apps().end(),
                [](const InstalledApp& app) { return app.appID.starts_with("org.example.Burst"); });
        },
        60000));
    // The observer refers to the local counter, so it has to go before that counter does.
    workspace.removeObserver(token);
}

} // namespace
} // namespace kvip
