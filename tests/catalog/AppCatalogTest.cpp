/*
 * Tests AppCatalog against a fake workspace: scans off the main thread, the sorted list published
 * on it, change reports followed later, and lookups by ID. The fixture counts onRefresh calls, and
 * scan() returns once that count has grown, so the tests can read the list straight after it.
 * Where a scan has to be caught half way, the workspace is held first and released when the checks
 * are made. Tests that expect no further callback first wait for the builds and then run the event
 * loop, so that a late result would show.
 */
#include "catalog/AppCatalog.hpp"

#include "EnglishLocale.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QTest>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using kvip::testing::waitUntil;

namespace kvip {
namespace {

// A workspace whose listing can be held back, to look at the catalogue while a scan runs.
class HeldWorkspace : public fakes::FakeWorkspace {
public:
    // Runs on the scan's thread. The count and the thread ID are noted before the wait, so a test
    // can tell that a scan has begun while it is still held. Waiting gives up the mutex, which
    // lets the other methods run in the meantime.
    std::vector<DesktopApplication> installedApplications() override {
        std::unique_lock lock(mutex_);
        ++scans_;
        scanThread_ = std::this_thread::get_id();
        released_.wait(lock, [this] { return !held_; });
        return installed;
    }
    // Has to come before the scan starts: a listing already past its wait is not stopped.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        // Notifies after the lock is dropped, so the woken scan does not run straight into a
        // locked mutex.
        released_.notify_all();
    }
    int scans() {
        std::lock_guard lock(mutex_);
        return scans_;
    }
    std::thread::id scanThread() {
        std::lock_guard lock(mutex_);
        return scanThread_;
    }

private:
    // Guards the three fields below that the scan thread and the test thread share.
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int scans_ = 0;
    std::thread::id scanThread_;
};

class AppCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalog = std::make_unique<AppCatalog>(workspace);
        // The counter needs no lock: the callback arrives on the main thread, which is also the
        // one that reads it.
        catalog->onRefresh = [this] {
            ++refreshes;
            refreshThread = std::this_thread::get_id();
        };
    }
    // The catalogue waits for its build as it goes.
    void TearDown() override { workspace.release(); }
    // Runs a scan to its end.
    void scan() {
        // Compares with the count from before, so it also works for later scans: after one refresh
        // it waits for the second. A failed ASSERT leaves only this helper, not the test that
        // called it.
        const int before = refreshes;
        catalog->refresh();
        ASSERT_TRUE(waitUntil([&] { return refreshes > before; }, 10000));
    }

    testing::EnglishLocale locale;
    fakes::FakePlatform platform;
    HeldWorkspace workspace;
    // Declared after the workspace it reads, so it is destroyed before it.
    std::unique_ptr<AppCatalog> catalog;
    int refreshes = 0;
    std::thread::id refreshThread;
};

// Zed comes twice: the first entry is kept and the system one dropped. Case does not count in the
// order, as by character codes "Terminal.app" would come before "calculator". The ".app" ending
// stays in the name.
TEST_F(AppCatalogTest, ScanListsEachApplicationOnceByNameAsTheEntrySaysIt) {
    workspace.installed = {
        {"org.example.Zed", "Zed", "/home/u/.local/share/applications/org.example.Zed.desktop"},
        {"org.example.Term", "Terminal.app",
         "/home/u/.local/share/applications/org.example.Term.desktop"},
        {"org.example.Zed", "Zed (system)", "/usr/share/applications/org.example.Zed.desktop"},
        {"org.example.Calc", "calculator", "/usr/share/applications/org.example.Calc.desktop"},
    };
    scan();
    EXPECT_EQ(
        catalog->apps(),
        (std::vector<InstalledApp>{
            {"org.example.Calc", "calculator", "/usr/share/applications/org.example.Calc.desktop"},
            {"org.example.Term", "Terminal.app",
             "/home/u/.local/share/applications/org.example.Term.desktop"},
            {"org.example.Zed", "Zed", "/home/u/.local/share/applications/org.example.Zed.desktop"},
        }));
    EXPECT_FALSE(catalog->refreshing());
    EXPECT_EQ(refreshes, 1);
}

// The workspace notes which thread asked for the listing, the callback which thread published the
// result.
TEST_F(AppCatalogTest, ScansOffTheMainThreadAndPublishesOnIt) {
    workspace.installed = {{"a", "A", "/a.desktop"}};
    scan();
    EXPECT_NE(workspace.scanThread(), std::this_thread::get_id());
    EXPECT_EQ(refreshThread, std::this_thread::get_id());
}

TEST_F(AppCatalogTest, ASecondRefreshDuringAScanIsDropped) {
    workspace.installed = {{"a", "A", "/a.desktop"}};
    workspace.hold();
    EXPECT_FALSE(catalog->refreshing());
    catalog->refresh();
    // The first scan cannot end while it is held, so this call is sure to meet it under way.
    catalog->refresh();
    EXPECT_TRUE(catalog->refreshing());
    // refreshing() is true from the call on, but the scan's thread may start later, so the test
    // waits until the listing has been entered.
    ASSERT_TRUE(waitUntil([&] { return workspace.scans() == 1; }, 10000));
    EXPECT_TRUE(catalog->apps().empty()); // nothing is published before the scan ends
    workspace.release();
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }, 10000));
    // A second scan started by mistake would finish and publish here, and both counts below would
    // be 2.
    catalog->waitForBuilds();
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.scans(), 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(catalog->refreshing());

    scan(); // once published, the next refresh scans again
    EXPECT_EQ(workspace.scans(), 2);
}

// The catalogue waits for a scan under way as it goes (the scan reads the workspace, which may
// go next); the result, handed to the main thread, finds no catalogue and does nothing.
TEST_F(AppCatalogTest, AScanEndingAsTheCatalogueGoesDoesNothing) {
    workspace.hold();
    catalog->refresh();
    ASSERT_TRUE(waitUntil([&] { return workspace.scans() == 1; }, 10000));
    // reset() blocks until the held scan ends, so the release has to come from another thread; on
    // this one it would never be reached.
    std::thread releasing([&] { workspace.release(); });
    catalog.reset();
    releasing.join();
    // Delivers the result that the ended scan posted to the main thread; the second round takes
    // what the first may have queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 0);
}

TEST_F(AppCatalogTest, EachScanReplacesTheList) {
    workspace.installed = {{"a", "A", "/a.desktop"}, {"b", "B", "/b.desktop"}};
    scan();
    workspace.installed = {{"c", "C", "/c.desktop"}};
    scan();
    EXPECT_EQ(catalog->apps(), (std::vector<InstalledApp>{{"c", "C", "/c.desktop"}}));
}

// An entry in the list is answered from the list, which the count of location queries shows: it
// stays at 0. The ID in other letter case is not found in either place.
TEST_F(AppCatalogTest, AppFindsListedEntriesByExactID) {
    workspace.installed = {{"org.example.Edit", "Edit", "/apps/org.example.Edit.desktop"}};
    scan();
    EXPECT_EQ(catalog->app("org.example.Edit"),
              (InstalledApp{"org.example.Edit", "Edit", "/apps/org.example.Edit.desktop"}));
    EXPECT_EQ(workspace.locationQueries, 0);
    EXPECT_EQ(catalog->app("org.example.edit"), std::nullopt); // IDs are case-sensitive
}

// The names run against the IDs: App0 is called "App 2999" and App2999 is called "App 0". Sorting
// by name therefore moves the records far from the order they were added in, and a lookup that
// trusted that order would return the wrong one. Steps of 7 check 429 of the 3000 entries.
TEST_F(AppCatalogTest, AppFindsEveryEntryOfALongListByItsOwnID) {
    for (int i = 0; i < 3000; ++i) {
        const std::string id = "org.example.App" + std::to_string(i);
        workspace.installed.push_back({id, "App " + std::to_string(2999 - i), "/" + id});
    }
    scan();
    for (int i = 0; i < 3000; i += 7) {
        const std::string id = "org.example.App" + std::to_string(i);
        const auto found = catalog->app(id);
        ASSERT_TRUE(found) << id;
        EXPECT_EQ(found->appID, id);
        EXPECT_EQ(found->name, "App " + std::to_string(2999 - i));
    }
    EXPECT_EQ(workspace.locationQueries, 0);
}

// A change report does not start a build while the list has never been filled, so it stays empty
// and no callback comes.
TEST_F(AppCatalogTest, BeforeTheFirstScanChangeReportsAreLeftToIt) {
    workspace.installed = {{"a", "A", "/a.desktop"}};
    workspace.applicationsChanged();
    catalog->waitForBuilds();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(catalog->apps().empty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(AppCatalogTest, OnceFilledTheListFollowsChangesOneUpdatePerBurst) {
    workspace.installed = {{"b", "B", "/b.desktop"}};
    scan();
    ASSERT_EQ(refreshes, 1);
    // Taken after the scan, so that a further full listing would show as a difference.
    const int listingsBefore = workspace.installedListings;

    // A package update: many files, many reports in one turn of the event loop.
    workspace.installed = {{"a", "A", "/a.desktop"}, {"b", "B", "/b.desktop"}};
    for (int i = 0; i < 50; ++i) {
        workspace.applicationsChanged();
    }
    // The event loop did not run during the fifty reports, so they can be joined into one update.
    // qWaitFor runs it now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 2; }, 10000));
    catalog->waitForBuilds();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(catalog->apps(),
              (std::vector<InstalledApp>{{"a", "A", "/a.desktop"}, {"b", "B", "/b.desktop"}}));
    EXPECT_EQ(catalog->app("a"), (InstalledApp{"a", "A", "/a.desktop"}));
    // The update reads the platform's known list; it does not scan again.
    EXPECT_EQ(workspace.installedListings, listingsBefore);
    EXPECT_FALSE(catalog->refreshing());
}

// The expected count is 2: the scan makes it 1, the update that finds only "b" again adds nothing,
// and the one that finds "c" adds one.
TEST_F(AppCatalogTest, AReportDuringAnUpdateGetsOneMoreAndAnUnchangedListNoCallback) {
    workspace.installed = {{"b", "B", "/b.desktop"}};
    scan();
    workspace.applicationsChanged();
    workspace.applicationsChanged();
    QCoreApplication::processEvents(); // the update starts with the same list ...
    workspace.installed = {{"c", "C", "/c.desktop"}};
    workspace.applicationsChanged(); // ... and a change arrives while it is built
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 2; }, 10000));
    catalog->waitForBuilds();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(catalog->apps(), (std::vector<InstalledApp>{{"c", "C", "/c.desktop"}}));
}

// No scan has run, so the answer is put together from the workspace: the ID gives a path, and the
// path gives a name. An ID without a location gives nullopt.
TEST_F(AppCatalogTest, AppFallsBackToTheWorkspaceWithoutAddingTheEntry) {
    workspace.locations["org.example.Mail"] = "/opt/mail/org.example.Mail.desktop";
    workspace.displayNames["/opt/mail/org.example.Mail.desktop"] = "Mail.app";
    EXPECT_EQ(catalog->app("org.example.Mail"),
              (InstalledApp{"org.example.Mail", "Mail.app", "/opt/mail/org.example.Mail.desktop"}));
    EXPECT_TRUE(catalog->apps().empty());
    EXPECT_EQ(catalog->app("org.example.Unknown"), std::nullopt);
}

TEST_F(AppCatalogTest, SelectableAppsMergeTheRunningApplications) {
    workspace.installed = {
        {"org.example.Edit", "Edit", "/apps/org.example.Edit.desktop"},
        {"org.example.Term", "Terminal", "/apps/org.example.Term.desktop"},
    };
    scan();
    // A copy to compare with at the end: merging must leave the catalogue's own list as it was.
    const auto listed = catalog->apps();
    // Four running applications change two rows: Term takes the running name and path, and Game is
    // added. The one without an ID and the one without a path are left out.
    workspace.running = {
        // Replaces the catalogue's entry for the same ID.
        {"org.example.Term", "/opt/term/org.example.Term.desktop", "Konsol"},
        // Not in the catalogue, no localized name: the file's base name.
        {"org.example.Game", "/opt/game/org.example.Game.desktop", std::nullopt},
        {std::nullopt, "/apps/anonymous.desktop", "Anonymous"},
        {"org.example.Nowhere", std::nullopt, "Nowhere"},
    };
    EXPECT_EQ(catalog->selectableApps(),
              (std::vector<InstalledApp>{
                  {"org.example.Edit", "Edit", "/apps/org.example.Edit.desktop"},
                  {"org.example.Term", "Konsol", "/opt/term/org.example.Term.desktop"},
                  {"org.example.Game", "org.example.Game", "/opt/game/org.example.Game.desktop"},
              }));
    EXPECT_EQ(catalog->apps(), listed);
}

} // namespace
} // namespace kvip
