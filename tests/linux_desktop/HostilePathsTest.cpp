// Desktop entries and icons that are no files to read: FIFOs (whose open waits for a writer),
// links to a device, folders, files far too large, a link that leads back into its folder.
// The workspace lists, finds and draws around them without opening them, and rescans reread
// only what changed.

#include "DesktopEntryIndex.hpp"
#include "DesktopTestSupport.hpp"
#include "GioIcons.hpp"
#include "LinuxWorkspace.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/TestMain.hpp"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvip {
namespace {

namespace fs = std::filesystem;

fs::path session() {
    return test::environment("KVIP_SESSION_DIR");
}
fs::path dataHome() {
    return fs::path(test::environment("XDG_DATA_HOME")) / "applications";
}
fs::path secondData() {
    return session() / "second-data/applications";
}
fs::path nodes() {
    return session() / "nodes";
}
fs::path laterPrograms() {
    return session() / "later-bin";
}

std::string entry(const std::string& name, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

void fifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

QString redIcon() {
    return QString::fromStdString((nodes() / "red.png").string());
}

// Written before GLib first reads the XDG variables.
void writeNodes() {
    fs::create_directories(nodes());
    fs::create_directories(laterPrograms());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(redIcon());
    // An image that decodes (the bytes after its end are ignored) in a file beyond 4 MiB.
    fs::copy_file(redIcon().toStdString(), nodes() / "huge.png");
    std::ofstream(nodes() / "huge.png", std::ios::app) << std::string(4 * 1024 * 1024, '\0');
    fifo(nodes() / "fifo.png");
    fs::create_symlink("/dev/zero", nodes() / "zero.png");
    fs::create_directories(nodes() / "folder.png");

    test::writeFile(dataHome() / "kvip-fine.desktop",
                    entry("Fine", "Icon=" + redIcon().toStdString() + "\n"));
    for (const std::string kind : {"fifo", "zero", "huge", "folder"})
        test::writeFile(
            dataHome() / ("kvip-" + kind + "-icon.desktop"),
            entry(kind + " icon", "Icon=" + (nodes() / (kind + ".png")).string() + "\n"));
    fifo(dataHome() / "kvip-fifo.desktop");
    fs::create_symlink("/dev/zero", dataHome() / "kvip-zero.desktop");
    test::writeFile(
        dataHome() / "kvip-huge.desktop",
        entry("Huge", "Comment=" + std::string(DesktopEntry::maxFileBytes, 'x') + "\n"));
    // The first folder holding an ID decides, also when its file cannot be read.
    fifo(dataHome() / "kvip-masked.desktop");
    test::writeFile(secondData() / "kvip-masked.desktop", entry("Masked"));
    test::writeFile(secondData() / "kvip-second.desktop", entry("Second"));
    fs::create_directory_symlink(".", dataHome() / "loop");
    // Beside the applications folder: no ID leads there.
    test::writeFile(dataHome().parent_path() / "outside.desktop", entry("Outside"));
    test::writeFile(dataHome() / "kvip-rewritten.desktop", entry("One"));

    const std::string dataDirs =
        (session() / "second-data").string() + ":" + test::environment("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", dataDirs.c_str());
    qputenv("PATH", QByteArray(laterPrograms().c_str()) + ':' + qgetenv("PATH"));
}
const kvip::testing::BeforeApplication hostileNodes{&writeNodes};

class HostilePaths : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x_ = x11::XConnection::open().release();
        ASSERT_NE(x_, nullptr);
        log_ = new test::RecordingLog;
        workspace_ = new LinuxWorkspace(*x_, *log_);
    }
    static void TearDownTestSuite() {
        delete workspace_;
        delete log_;
        delete x_;
    }

    static std::vector<std::string> listedIDs() {
        std::vector<std::string> ids;
        for (const auto& app : workspace_->installedApplications())
            if (app.appID.find("kvip-") != std::string::npos)
                ids.push_back(app.appID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static inline x11::XConnection* x_ = nullptr;
    static inline test::RecordingLog* log_ = nullptr;
    static inline LinuxWorkspace* workspace_ = nullptr;
};

TEST_F(HostilePaths, TheListingHoldsOnlyWhatIsAFileToRead) {
    EXPECT_EQ(listedIDs(), (std::vector<std::string>{
                               "kvip-fifo-icon", "kvip-fine", "kvip-folder-icon", "kvip-huge-icon",
                               "kvip-rewritten", "kvip-second", "kvip-zero-icon"}));
}

TEST_F(HostilePaths, LookupsFindNoEntryInWhatIsNoFile) {
    const std::pair<std::string, std::optional<fs::path>> ids[] = {
        {"kvip-fine", dataHome() / "kvip-fine.desktop"},
        {"kvip-second", secondData() / "kvip-second.desktop"},
        {"kvip-fifo", std::nullopt},
        {"kvip-zero", std::nullopt},
        {"kvip-huge", std::nullopt},
        {"kvip-masked", std::nullopt},
        {"..-outside", std::nullopt},
        {"../outside", std::nullopt},
    };
    for (const auto& [id, path] : ids) {
        SCOPED_TRACE(id);
        const auto found = workspace_->urlForApplication(id);
        EXPECT_EQ(found, path ? std::optional(path->string()) : std::nullopt);
        if (path) {
            EXPECT_EQ(workspace_->applicationIDForFile(path->string()), id);
        }
    }
    for (const std::string file :
         {"kvip-fifo.desktop", "kvip-zero.desktop", "kvip-huge.desktop", "kvip-masked.desktop"}) {
        SCOPED_TRACE(file);
        const std::string path = (dataHome() / file).string();
        EXPECT_EQ(workspace_->applicationIDForFile(path), std::nullopt);
        EXPECT_EQ(workspace_->displayName(path), file);
    }
}

TEST_F(HostilePaths, AnIconThatIsNoImageFileGivesTheGenericIcon) {
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage red = image(QIcon(redIcon()));
    const QImage generic = image(icons::genericApplication());
    ASSERT_NE(red, generic);
    const std::pair<const char*, QImage> cases[] = {
        {"kvip-fine.desktop", red},
        {"kvip-fifo-icon.desktop", generic},
        {"kvip-zero-icon.desktop", generic},
        {"kvip-huge-icon.desktop", generic},
        {"kvip-folder-icon.desktop", generic},
        {"kvip-fifo.desktop", generic},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(image(workspace_->iconForFile((dataHome() / file).string())), expected);
    }
}

// A file rewritten again and again costs one read per scan, not a read of every entry.
TEST_F(HostilePaths, ARescanRereadsOnlyWhatChanged) {
    const fs::path tried = dataHome() / "kvip-tried.desktop";
    const fs::path program = laterPrograms() / "kvip-later-program";
    test::writeFile(tried, entry("Tried", "TryExec=" + program.filename().string() + "\n"));
    DesktopEntryIndex index;
    index.snapshot(); // its first scan, in the background: none runs any more
    const auto before = index.rescan();
    const auto find = [](const auto& snapshot, const std::string& id) {
        const auto found = snapshot->byID.find(id);
        return found == snapshot->byID.end() ? nullptr : snapshot->entries[found->second];
    };
    ASSERT_NE(find(before, "kvip-fine"), nullptr);
    ASSERT_EQ(find(before, "kvip-tried"), nullptr);
    // The same size, within the same second.
    test::writeFile(dataHome() / "kvip-rewritten.desktop", entry("Two"));
    // Nothing in the entry's file tells that its program has come: an entry that could not be
    // read is tried again.
    test::writeFile(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);

    const auto after = index.rescan();
    EXPECT_EQ(find(after, "kvip-fine"), find(before, "kvip-fine"));
    ASSERT_NE(find(after, "kvip-rewritten"), nullptr);
    EXPECT_EQ(find(after, "kvip-rewritten")->name, "Two");
    EXPECT_NE(find(after, "kvip-tried"), nullptr);
    fs::remove(tried);
    fs::remove(program);
}

} // namespace
} // namespace kvip
