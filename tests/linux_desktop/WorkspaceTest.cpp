// The workspace on a real X server under openbox: windows of our test application, desktop
// entries in the session's temporary data folders.

#include "DesktopTestSupport.hpp"
#include "LinuxWorkspace.hpp"
#include "kvip/linux/ServerTime.hpp"

#include <QImage>
#include <QProcess>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace kvip {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// The folder with the highest precedence. An entry's ID is its path below here with hyphens for
// slashes: sub/kvip-nested.desktop is sub-kvip-nested.
fs::path dataHome() {
    return fs::path(test::environment("XDG_DATA_HOME")) / "applications";
}
// The first of XDG_DATA_DIRS: the test's second folder, behind the data home in precedence.
fs::path secondData() {
    const std::string dirs = test::environment("XDG_DATA_DIRS");
    // Without a colon, find gives npos and substr keeps the whole value, so a single folder works
    // too.
    return fs::path(dirs.substr(0, dirs.find(':'))) / "applications";
}
fs::path session() {
    return test::environment("KVIP_SESSION_DIR");
}
// The test application writes its process ID here when its entry passes the path. Tests count the
// lines to tell a new start from an activation.
fs::path pidFile(const std::string& name) {
    return session() / (name + ".pids");
}

// `extra` follows the Exec line as it is, so each key in it must bring its own newline.
std::string entry(const std::string& name, const std::string& exec, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// The arguments are joined unquoted and split again when the Exec line is parsed, so a path with a
// space among them would fall apart.
std::string testApp(const std::string& arguments) {
    return std::string(KVIP_TEST_APP) + " " + arguments;
}

// A copy of the test application under another name: an executable that only the entries
// naming it claim.
fs::path copyOfTestApp(const std::string& name) {
    const fs::path copy = session() / "bin" / name;
    fs::create_directories(copy.parent_path());
    // Overwrites a copy left in the session folder, for which copy_file would otherwise throw.
    fs::copy_file(KVIP_TEST_APP, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// One flat colour per icon makes an exact comparison of images possible, and a wrong lookup shows
// as another colour.
void writeSquare(const fs::path& path, Qt::GlobalColor colour) {
    fs::create_directories(path.parent_path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(QString::fromStdString(path.string()));
}

// The session has no icon theme of its own, so the backend falls back to Adwaita: the test's
// data home holds a stand-in of that name whose icons the test knows, so that what is checked
// is the lookup, not what a release's Adwaita happens to draw.
fs::path fallbackThemeIcon(const std::string& name) {
    // The folder 16x16/apps must agree with the Directories line that writeFallbackTheme puts into
    // the index; otherwise the icons are not found.
    return fs::path(test::environment("XDG_DATA_HOME")) / "icons/Adwaita/16x16/apps" /
           (name + ".png");
}
void writeFallbackTheme() {
    test::writeFile(fs::path(test::environment("XDG_DATA_HOME")) / "icons/Adwaita/index.theme",
                    "[Icon Theme]\nName=Adwaita\nDirectories=16x16/apps\n\n"
                    "[16x16/apps]\nSize=16\nType=Fixed\n");
    // Blue for the terminal and green for the generic application differ from each other and from
    // the red icon given by file path, so the colour tells which lookup answered.
    writeSquare(fallbackThemeIcon("utilities-terminal"), Qt::blue);
    writeSquare(fallbackThemeIcon("application-x-executable"), Qt::green);
}

// Every entry is written before GIO first looks, so the first snapshot holds them all.
void writeEntries() {
    // Cleared first, so that entries left from before do not join the first snapshot.
    fs::remove_all(secondData());
    writeFallbackTheme();
    const std::string icon = (session() / "icon.png").string();
    writeSquare(icon, Qt::red);
    // The one entry with a themed icon and a PID file. It serves the tests of launching, names and
    // icons as well as those of WM_CLASS.
    test::writeFile(
        dataHome() / "kvip-alpha.desktop",
        entry("Alpha Test",
              testApp("--instance alpha --class Alpha --pid-file " + pidFile("alpha").string()),
              "StartupWMClass=alpha\nIcon=utilities-terminal\nStartupNotify=true\n"));
    // This entry and the next claim the same window class from two folders. The one in the data
    // home is expected as the best owner, the other as a possible one.
    test::writeFile(
        dataHome() / "kvip-shared-one.desktop",
        entry("Shared One", testApp("--instance kvipshared"), "StartupWMClass=kvipshared\n"));
    test::writeFile(
        secondData() / "kvip-shared-two.desktop",
        entry("Shared Two", testApp("--instance kvipshared"), "StartupWMClass=kvipshared\n"));
    // Without a StartupWMClass, so that the application ID the window itself announces is what
    // ties it to this entry.
    test::writeFile(dataHome() / "org.kvip.GtkApp.desktop",
                    entry("Gtk App", testApp("--gtk-id org.kvip.GtkApp")));
    test::writeFile(dataHome() / "kvip-kde.desktop",
                    entry("Kde App", testApp("--kde-desktop-file kvip-kde")));
    // The entry's file name is lower case and the instance name is not, so a match needs case
    // folding.
    test::writeFile(dataHome() / "kvip-folded.desktop",
                    entry("Folded", testApp("--instance Kvip-Folded")));
    // Its window carries no _NET_WM_PID and no class that an entry names, which leaves the launch
    // as the evidence.
    test::writeFile(dataHome() / "kvip-launched.desktop", entry("Launched", testApp("--no-pid")));
    test::writeFile(dataHome() / "kvip-file-icon.desktop",
                    entry("File Icon", "true", "Icon=" + icon + "\n"));
    // A name that no theme has: the lookup must end at the generic application icon.
    test::writeFile(dataHome() / "kvip-no-icon.desktop",
                    entry("No Icon", "true", "Icon=kvip-no-such-icon\n"));
    test::writeFile(dataHome() / "kvip-hidden-menu.desktop",
                    entry("Hidden", "true", "NoDisplay=true\n"));
    // In a subfolder, for the hyphenated ID sub-kvip-nested.
    test::writeFile(dataHome() / "sub/kvip-nested.desktop", entry("Nested", "true"));
    test::writeFile(dataHome() / "kvip-link.desktop",
                    "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x\n");
    // The same ID in both folders: the data home's copy wins.
    test::writeFile(dataHome() / "kvip-twice.desktop", entry("Twice Home", "true"));
    // The names differ, so a test can tell which of the two copies was read.
    test::writeFile(secondData() / "kvip-twice.desktop", entry("Twice Second", "true"));
    // No class and no application ID lead here, just the path of the executable, which no other
    // entry names.
    test::writeFile(dataHome() / "kvip-exec-only.desktop",
                    entry("Exec Only", copyOfTestApp("kvip-exec-app").string()));
    // No entry names this copy, so a window of it can stand for an application nobody claims.
    copyOfTestApp("kvip-unlisted-app");
    // Started through D-Bus activation, by a bus that knows no such service: its launch fails.
    test::writeFile(dataHome() / "org.kvip.Unactivatable.desktop",
                    entry("Unactivatable", "true", "DBusActivatable=true\n"));
    // Applications whose window shows again later, shows only after a while, or too late.
    const std::vector<std::pair<std::string, std::string>> delayed = {
        {"focus", "--remap-after 3000 --pid-file " + pidFile("focus").string()},
        {"focus-slow", "--map-after 6000"},
        {"focus-late", "--map-after 11000"},
    };
    // The name serves three times: "focus-slow" gives the file kvip-focus-slow.desktop, the
    // instance name and the StartupWMClass. LaunchFocus finds the windows again by that instance
    // name.
    for (const auto& [name, arguments] : delayed)
        test::writeFile(dataHome() / ("kvip-" + name + ".desktop"),
                        entry(name, testApp("--instance kvip-" + name + " " + arguments),
                              "StartupWMClass=kvip-" + name + "\n"));
    // Entries that share one executable, the terminal, told apart only by their arguments.
    test::writeFile(dataHome() / "kvip-term.desktop", entry("Term", "xterm"));
    // AppA gives "xterm -class AppA -e sleep 600". The sleep keeps the terminal open for longer
    // than a test needs it.
    for (const std::string name : {"AppA", "AppB", "Quiet"})
        test::writeFile(dataHome() / ("kvip-term-" + name + ".desktop"),
                        entry("Term " + name, "xterm -class " + name + " -e sleep 600"));
}

// Counts newlines, so a line still being written does not count yet, and a test that has seen 1
// can read a whole number.
int pidCount(const std::string& name) {
    const std::string text = test::readFile(pidFile(name));
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The connection, the log, the workspace and the window list are shared by the whole suite; the
// processes belong to a single test. A test must therefore leave no window behind, which stopAll
// sees to, and must expect log lines of earlier tests in log_.
class WorkspaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        writeEntries();
        // The raw pointers are owned by the suite and freed in TearDownTestSuite, as static
        // members have no fixture object to own them.
        x_ = x11::XConnection::open().release();
        ASSERT_NE(x_, nullptr);
        log_ = new test::RecordingLog;
        workspace_ = new LinuxWorkspace(*x_, *log_);
        windows_ = new EwmhWindows(*x_);
    }
    static void TearDownTestSuite() {
        // Freed in reverse: the window list and the workspace hold references to the connection
        // and the log, which must therefore outlive them.
        delete windows_;
        delete workspace_;
        delete log_;
        delete x_;
    }
    void TearDown() override { stopAll(); }

    // Also called between the cases of a table, so that each case begins without the previous
    // one's windows.
    void stopAll() {
        for (QProcess* process : started_) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        started_.clear();
        // These were launched through the workspace, not by a QProcess, so they can be signalled
        // but not waited for here. Tests must put their PIDs into this list themselves.
        for (int pid : launchedPIDs_)
            kill(pid, SIGTERM);
        launchedPIDs_.clear();
        // A dead process may still have its window in the window manager's list for a moment.
        // Going on before it is gone would upset the next test's window counts and its front
        // window.
        EXPECT_TRUE(waitUntil([] {
            const auto clients = windows_->facts(windows_->clientList());
            return std::none_of(clients.begin(), clients.end(), startedHere);
        }));
    }

    // Whether the window's process is a child of this test (started by it or launched through
    // GIO), not one of the window manager's own (fvwm's panel).
    static bool startedHere(const WindowFacts& window) {
        // When in doubt the window counts as ours, so stopAll waits for it rather than leaving
        // early.
        if (!window.pid)
            return true;
        const std::string stat = test::readFile("/proc/" + std::to_string(*window.pid) + "/stat");
        // The program's name stands in parentheses and may itself hold spaces and parentheses, so
        // the fields are counted from the last one. In "42 (my app) S 17" the scan then skips the
        // state S and reads 17 as the parent.
        const auto afterName = stat.rfind(')');
        int parent = 0;
        return afterName == std::string::npos ||
               (std::sscanf(stat.c_str() + afterName + 1, " %*c %d", &parent) == 1 &&
                parent == getpid());
    }

    // Starts the test application (through sh when `exports` sets variables first) and waits
    // for its window to be managed.
    xcb_window_t start(const QStringList& arguments, const QString& exports = {},
                       const QString& program = KVIP_TEST_APP) {
        auto* process = new QProcess;
        // Listed before the wait below, so that stopAll ends the process even if its window never
        // comes.
        started_.push_back(process);
        if (exports.isEmpty())
            process->start(program, arguments);
        else
            process->start(
                "sh", QStringList{"-c", "export " + exports + "; exec \"$0\" \"$@\"", program} +
                          arguments);
        // The PID is right through sh as well: exec replaces the shell within the same process.
        // For the same reason $$ in `exports` is the PID the application will have. The program is
        // passed as $0 and its arguments as $@, so they need no quoting.
        const int pid = static_cast<int>(process->processId());
        xcb_window_t window = XCB_WINDOW_NONE;
        // The lambda keeps the window it found. If the time runs out, the test fails and goes on
        // with XCB_WINDOW_NONE.
        EXPECT_TRUE(waitUntil([&] { return (window = windowOf(pid)) != XCB_WINDOW_NONE; }));
        return window;
    }

    // A window without a known PID compares unequal to every number and is passed over.
    xcb_window_t windowOf(int pid) {
        for (const WindowFacts& facts : windows_->facts(windows_->clientList()))
            if (facts.pid == pid)
                return facts.window;
        return XCB_WINDOW_NONE;
    }

    // How many of the running applications have this ID.
    static std::size_t runningCount(const std::string& id) {
        const auto running = workspace_->runningApplications();
        return static_cast<std::size_t>(std::count_if(
            running.begin(), running.end(), [&](const auto& app) { return app.appID == id; }));
    }

    // Opens the application, handing what the workspace reports to `report`.
    static bool open(const std::string& id, OpenCompletion report = [](auto, auto) {}) {
        // The return value tells whether the ID was known; success or failure of the launch comes
        // later, through `report`, from the event loop.
        return workspace_->open(id, std::move(report));
    }

    void activateWithXdotool(xcb_window_t window) {
        // xdotool stands in for the user: it changes the front window without the workspace's
        // help.
        test::runCommand("xdotool", {"windowactivate", "--sync", QString::number(window)});
        // Waits until the tests' own connection sees the change too, so that what follows does not
        // read the old front window.
        ASSERT_TRUE(waitUntil([&] { return windows_->activeWindow() == window; }));
    }

    static inline x11::XConnection* x_ = nullptr;
    static inline test::RecordingLog* log_ = nullptr;
    static inline LinuxWorkspace* workspace_ = nullptr;
    static inline EwmhWindows* windows_ = nullptr;
    // Owned by this list: stopAll kills and deletes them.
    std::vector<QProcess*> started_;
    std::vector<int> launchedPIDs_;
};

// One window and its owners: bestID is the answer without a wish, alsoCouldBelongTo are IDs the
// window accepts when asked for, and notBelongTo are IDs that must not get it even when asked for.
struct OwnershipCase {
    const char* what;
    QStringList arguments;
    QString exports;
    QString program;
    std::string bestID;
    std::vector<std::string> alsoCouldBelongTo;
    std::vector<std::string> notBelongTo;
};

TEST_F(WorkspaceTest, WindowsAreMatchedToEntriesByTheirStrongestEvidence) {
    const std::string launchedEntry = (dataHome() / "kvip-launched.desktop").string();
    const QString app = KVIP_TEST_APP;
    // The copy made in writeEntries for kvip-exec-only. KVIP_TEST_APP itself would not do, since
    // many entries name it.
    const QString execApp = QString::fromStdString((session() / "bin/kvip-exec-app").string());
    // Several cases give the window two kinds of evidence at once to fix their order. With
    // instance "alpha" and a GTK ID, kvip-alpha loses and is not even a possible owner. The two
    // launch cases differ in the PID alone: $$ matches the process and the launched entry wins,
    // while 1 does not and the class decides again.
    const std::vector<OwnershipCase> cases = {
        {"StartupWMClass",
         {"--instance", "alpha", "--class", "Alpha"},
         {},
         app,
         "kvip-alpha",
         {},
         {"kvip-shared-one"}},
        {"two entries claim one WM_CLASS",
         {"--instance", "kvipshared"},
         {},
         app,
         "kvip-shared-one",
         {"kvip-shared-two"},
         {"kvip-alpha"}},
        {"GTK application ID before WM_CLASS",
         {"--instance", "alpha", "--gtk-id", "org.kvip.GtkApp"},
         {},
         app,
         "org.kvip.GtkApp",
         {},
         {"kvip-alpha"}},
        {"KDE desktop file before GTK ID",
         {"--kde-desktop-file", "kvip-kde.desktop", "--gtk-id", "org.kvip.GtkApp"},
         {},
         app,
         "kvip-kde",
         {},
         {"org.kvip.GtkApp"}},
        {"desktop ID equal to WM_CLASS, case-folded",
         {"--instance", "KVIP-folded", "--class", "Other"},
         {},
         app,
         "kvip-folded",
         {},
         {"kvip-alpha"}},
        {"GIO_LAUNCHED_DESKTOP_FILE, PID from X-Resource",
         {"--instance", "alpha", "--no-pid"},
         QString::fromStdString("GIO_LAUNCHED_DESKTOP_FILE=" + launchedEntry +
                                " GIO_LAUNCHED_DESKTOP_FILE_PID=$$"),
         app,
         "kvip-launched",
         {},
         {"kvip-alpha"}},
        {"a launcher's PID that is not the process's is no evidence",
         {"--instance", "alpha"},
         QString::fromStdString("GIO_LAUNCHED_DESKTOP_FILE=" + launchedEntry +
                                " GIO_LAUNCHED_DESKTOP_FILE_PID=1"),
         app,
         "kvip-alpha",
         {},
         {"kvip-launched"}},
        {"the process's executable against Exec",
         {"--instance", "unclaimed", "--class", "Unclaimed"},
         {},
         execApp,
         "kvip-exec-only",
         {},
         {"kvip-alpha"}},
    };
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t window = start(c.arguments, c.exports, c.program);
        activateWithXdotool(window);
        // An empty list of wanted IDs asks for the best owner.
        EXPECT_EQ(workspace_->frontmostAppID({}), c.bestID);
        // An unknown ID in front must not hide the fitting one behind it.
        EXPECT_EQ(workspace_->frontmostAppID({"kvip-nothing", c.bestID}), c.bestID);
        // Of two entries with equally strong evidence, the one asked for is given, although the
        // other would be the best.
        for (const std::string& id : c.alsoCouldBelongTo)
            EXPECT_EQ(workspace_->frontmostAppID({id}), id);
        // Asking for an entry that has no claim changes nothing: the answer is the best owner
        // again.
        for (const std::string& id : c.notBelongTo)
            EXPECT_EQ(workspace_->frontmostAppID({id}), c.bestID) << id;
        // The next case's window must not meet this one's.
        stopAll();
    }
}

// Real terminals: every window's process is xterm, only its command line tells whose it is.
TEST_F(WorkspaceTest, WindowsOfASharedProgramGoByTheirCommandLine) {
    struct Case {
        QStringList arguments;
        std::string bestID;
        std::vector<std::string> notBelongTo;
    };
    // The second case has one word more than AppB's entry, which still matches because the entry's
    // arguments begin the line. "-class Other" begins like none of them, so the plain terminal
    // entry takes it.
    const Case cases[] = {
        {{"-class", "AppA", "-e", "sleep", "600"},
         "kvip-term-AppA",
         {"kvip-term-AppB", "kvip-term"}},
        {{"-class", "AppB", "-e", "sleep", "600", "60"}, "kvip-term-AppB", {"kvip-term-AppA"}},
        {{"-class", "Other"}, "kvip-term", {"kvip-term-AppA", "kvip-term-AppB", "kvip-term-Quiet"}},
        {{"-class", "Quiet", "-e", "sleep", "600"}, "kvip-term-Quiet", {"kvip-term-AppA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        activateWithXdotool(start(c.arguments, {}, "xterm"));
        EXPECT_EQ(workspace_->frontmostAppID({}), c.bestID);
        EXPECT_EQ(workspace_->frontmostAppID({c.bestID}), c.bestID);
        for (const std::string& id : c.notBelongTo)
            EXPECT_EQ(workspace_->frontmostAppID({id}), c.bestID) << id;
        // The single terminal is listed under its own entry and not also under another that shares
        // the program.
        EXPECT_EQ(runningCount(c.bestID), 1u);
        stopAll();
    }
}

TEST_F(WorkspaceTest, OpeningRaisesTheApplicationsOwnWindowNotAnotherOfItsProgram) {
    // A window launched from the entry, then a copy of it started by hand and an unrelated
    // terminal above both.
    const std::size_t before = windows_->clientList().size();
    open("kvip-term-AppA");
    // The new window is recognised by the count, since its PID is not known beforehand.
    ASSERT_TRUE(waitUntil([&] { return windows_->clientList().size() == before + 1; }));
    // The window manager lists its windows from the oldest to the newest, so the last is the one
    // just launched.
    const xcb_window_t launched = windows_->clientList().back();
    const auto pid = windows_->facts(launched).pid;
    ASSERT_TRUE(pid.has_value());
    // Not started by a QProcess, so without this stopAll would leave the terminal running.
    launchedPIDs_.push_back(*pid);
    // The same command line as the launched one. What tells the two apart is that the other came
    // from the entry.
    const xcb_window_t byHand = start({"-class", "AppA", "-e", "sleep", "600"}, {}, "xterm");
    activateWithXdotool(byHand);
    // A third terminal in front, so that the active window is neither of AppA's and a raise can be
    // seen.
    activateWithXdotool(start({"-class", "Other"}, {}, "xterm"));

    open("kvip-term-AppA");
    // The copy by hand was used more recently, yet the window launched from the entry is
    // preferred.
    EXPECT_TRUE(waitUntil([&] { return windows_->activeWindow() == launched; }));
    // With the launched window gone, the copy by hand is AppA's window.
    kill(*pid, SIGTERM);
    // Two are left: the copy by hand and the unrelated terminal.
    ASSERT_TRUE(waitUntil([&] { return windows_->clientList().size() == before + 2; }));
    open("kvip-term-AppA");
    EXPECT_TRUE(waitUntil([&] { return windows_->activeWindow() == byHand; }));

    // No AppB runs: it is started, not taken to be the terminal in front.
    open("kvip-term-AppB");
    // One more than the two left: a new terminal was started, and none of those there was raised
    // in its place.
    ASSERT_TRUE(waitUntil([&] { return windows_->clientList().size() == before + 3; }));
    const WindowFacts appB = windows_->facts(windows_->clientList().back());
    ASSERT_TRUE(appB.pid.has_value());
    launchedPIDs_.push_back(*appB.pid);
    EXPECT_EQ(appB.windowClass, "AppB");
}

TEST_F(WorkspaceTest, FrontApplicationFollowsTheWindowManagerAndEachChangeIsReported) {
    const xcb_window_t alpha = start({"--instance", "alpha"});
    const xcb_window_t gtk = start({"--gtk-id", "org.kvip.GtkApp"});
    activateWithXdotool(alpha);
    EXPECT_EQ(workspace_->frontmostAppID({}), "kvip-alpha");
    int changes = 0;
    const ObserverToken token = workspace_->observeFrontApplicationChanges([&] { ++changes; });
    activateWithXdotool(gtk);
    EXPECT_EQ(workspace_->frontmostAppID({}), "org.kvip.GtkApp");
    // At least one report, not exactly one, as a single switch of windows may change the active
    // window more than once.
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
    workspace_->removeObserver(token);
    // Read after the observer is gone, so reports that came up to then do not count against it.
    const int reported = changes;
    activateWithXdotool(alpha);
    // A round trip to the server brings in the events of the activation above.
    x_->sync();
    // The condition is never met, so this simply runs the event loop for 200 ms, in which a wrong
    // report would arrive.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(changes, reported) << "no report after the observation ended";
}

TEST_F(WorkspaceTest, RunningApplicationsListRegularWindowsOnce) {
    start({"--instance", "alpha"});
    // A second window of the same application must not give a second item.
    start({"--instance", "alpha"});
    // Windows that keep off the taskbar, and the utility window below, are not regular ones, so
    // their applications are missing from the list.
    start({"--instance", "kvipshared", "--skip-taskbar"});
    start({"--gtk-id", "org.kvip.GtkApp", "--window-type", "UTILITY"});
    // The unlisted copy is needed here: the usual test program is named in the Exec lines of
    // several entries, which might claim the window.
    start({"--instance", "nobody-claims", "--class", "NobodyClaims", "--no-pid"}, {},
          QString::fromStdString((session() / "bin/kvip-unlisted-app").string()));
    const auto running = workspace_->runningApplications();
    std::vector<std::optional<std::string>> ids;
    for (const auto& application : running)
        ids.push_back(application.appID);
    EXPECT_THAT(ids, ::testing::UnorderedElementsAre("kvip-alpha", std::nullopt));
    const auto unclaimed =
        std::find_if(running.begin(), running.end(), [](const auto& a) { return !a.appID; });
    // Checked before the iterator is dereferenced.
    ASSERT_NE(unclaimed, running.end());
    // Without an entry there is no Name to take, so the window's class serves as the name.
    EXPECT_EQ(unclaimed->localizedName, "NobodyClaims");
    const auto alpha = std::find_if(running.begin(), running.end(),
                                    [](const auto& a) { return a.appID == "kvip-alpha"; });
    ASSERT_NE(alpha, running.end());
    EXPECT_EQ(alpha->location, (dataHome() / "kvip-alpha.desktop").string());
    EXPECT_EQ(alpha->localizedName, "Alpha Test");
}

// A settings file edited by hand may name an entry by its file name.
TEST_F(WorkspaceTest, AnIDWrittenWithItsDesktopSuffixIsTheSameID) {
    const xcb_window_t alpha = start({"--instance", "alpha"});
    activateWithXdotool(alpha);
    EXPECT_EQ(workspace_->urlForApplication("kvip-alpha.desktop"),
              workspace_->urlForApplication("kvip-alpha"));
    EXPECT_EQ(workspace_->urlForApplication("sub-kvip-nested.desktop"),
              (dataHome() / "sub/kvip-nested.desktop").string());
    EXPECT_EQ(workspace_->frontmostAppID({"kvip-other.desktop", "kvip-alpha.desktop"}),
              "kvip-alpha");
    // Without its suffix this is an empty ID, which no entry has.
    EXPECT_EQ(workspace_->urlForApplication(".desktop"), std::nullopt);
    // Counted before opening, so that a second copy would show as one window more.
    const std::size_t windows = windows_->clientList().size();
    std::optional<RunningApplication> raised;
    EXPECT_TRUE(open("kvip-alpha.desktop", [&](auto application, auto) { raised = application; }));
    ASSERT_TRUE(waitUntil([&] { return raised.has_value(); }));
    EXPECT_EQ(raised->appID, "kvip-alpha");
    EXPECT_EQ(windows_->clientList().size(), windows) << "the window there, not a second copy";
}

TEST_F(WorkspaceTest, OpeningLaunchesOnceThenActivates) {
    const std::string location = *workspace_->urlForApplication("kvip-alpha");
    // One item per call of the completion, so its size also shows that a single opening reports
    // once.
    std::vector<std::pair<std::optional<RunningApplication>, std::optional<PlatformError>>> reports;
    const auto openAlpha = [&] {
        EXPECT_TRUE(open("kvip-alpha", [&](auto application, auto error) {
            reports.emplace_back(application, error);
        }));
    };
    openAlpha();
    // Both are waited for because they come independently: the report from the launch and the line
    // from the started program.
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 1 && pidCount("alpha") == 1; }));
    EXPECT_FALSE(reports[0].second.has_value());
    EXPECT_EQ(reports[0].first->appID, "kvip-alpha");
    // The file holds one line at this point, so the number read is the PID of the launched
    // process.
    const int pid = std::stoi(test::readFile(pidFile("alpha")));
    launchedPIDs_.push_back(pid);
    // A launch can be reported before the window is there, so the window needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return windowOf(pid) != XCB_WINDOW_NONE; }));
    const xcb_window_t alpha = windowOf(pid);
    EXPECT_TRUE(waitUntil([&] { return workspace_->frontmostAppID({}) == "kvip-alpha"; }));

    const xcb_window_t other = start({"--gtk-id", "org.kvip.GtkApp"});
    activateWithXdotool(other);
    // On another desktop, too: the window manager would only mark it otherwise.
    test::runCommand("xdotool", {"set_desktop_for_window", QString::number(alpha), "1"});
    // The move must have taken effect before the opening, or the window would be activated on the
    // desktop in view and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return windows_->facts(alpha).desktop == 1u; }));
    openAlpha();
    ASSERT_TRUE(
        waitUntil([&] { return reports.size() == 2 && windows_->activeWindow() == alpha; }));
    // Desktops count from 0, so 1 is the second: the view followed the window there.
    EXPECT_EQ(windows_->rootState().currentDesktop, 1u);
    EXPECT_FALSE(reports[1].second.has_value());
    EXPECT_EQ(reports[1].first->location, location);
    EXPECT_EQ(pidCount("alpha"), 1); // activated, not started again
}

TEST_F(WorkspaceTest, ALaunchedWindowBelongsToTheEntryItWasLaunchedFrom) {
    // The window names nothing and has no _NET_WM_PID: only the launch tells whose it is.
    bool reported = false;
    open("kvip-launched", [&](auto, auto error) { reported = !error; });
    // The list must not be empty before back() is called, and the report may come before the
    // window.
    ASSERT_TRUE(waitUntil([&] { return reported && !windows_->clientList().empty(); }));
    const WindowFacts facts = windows_->facts(windows_->clientList().back());
    ASSERT_TRUE(facts.pid.has_value()); // from the X-Resource extension
    launchedPIDs_.push_back(*facts.pid);
    EXPECT_TRUE(waitUntil([&] { return workspace_->frontmostAppID({}) == "kvip-launched"; }));
    // Both ways of asking, the front window and the running list, find the entry through the
    // launch.
    EXPECT_EQ(runningCount("kvip-launched"), 1u);
}

TEST_F(WorkspaceTest, LaunchFailuresCarryGioErrorsAndUnknownIDsOpenNothing) {
    std::optional<PlatformError> reported;
    bool called = false;
    // True although the launch will fail: the ID is known, and the failure comes through the
    // completion.
    EXPECT_TRUE(open("org.kvip.Unactivatable", [&](auto application, auto error) {
        called = !application.has_value();
        reported = error;
    }));
    // The completion writes to this function's variables, so the test must not end before it has
    // run.
    ASSERT_TRUE(waitUntil([&] { return called; }));
    ASSERT_TRUE(reported.has_value());
    // The error keeps GIO's own domain, here that of D-Bus.
    EXPECT_EQ(reported->domain, "g-dbus-error-quark") << reported->localizedDescription;
    EXPECT_NE(reported->localizedDescription.find("org.kvip.Unactivatable"), std::string::npos)
        << reported->localizedDescription;

    bool calledForUnknown = false;
    // An unknown ID is refused at once by the return value, and the completion is not called as
    // well.
    EXPECT_FALSE(open("kvip-nothing", [&](auto, auto) { calledForUnknown = true; }));
    // Serves the event loop for 100 ms, so that a late call would be noticed.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(calledForUnknown);
}

TEST_F(WorkspaceTest, EntriesGiveLocationNameAndIcon) {
    EXPECT_EQ(workspace_->urlForApplication("kvip-alpha"),
              (dataHome() / "kvip-alpha.desktop").string());
    EXPECT_EQ(workspace_->urlForApplication("kvip-twice"),
              (dataHome() / "kvip-twice.desktop").string());
    EXPECT_EQ(workspace_->urlForApplication("kvip-nothing"), std::nullopt);
    EXPECT_EQ(workspace_->urlForApplication("sub-kvip-nested"),
              (dataHome() / "sub/kvip-nested.desktop").string());
    EXPECT_EQ(workspace_->displayName((dataHome() / "kvip-alpha.desktop").string()), "Alpha Test");
    // This file does not exist and is no entry: the name then comes from the path alone.
    EXPECT_EQ(workspace_->displayName((session() / "some file.txt").string()), "some file.txt");

    // Icons cannot be compared with each other, so both sides are drawn at 16 by 16, the size of
    // the test's squares, and compared as images.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const auto file = [&](const fs::path& path) {
        return image(QIcon(QString::fromStdString(path.string())));
    };
    const QImage terminal = file(fallbackThemeIcon("utilities-terminal"));
    const QImage generic = file(fallbackThemeIcon("application-x-executable"));
    const QImage red = file(session() / "icon.png");
    // Without this the cases below could fail because of the theme and not because of the
    // workspace.
    ASSERT_EQ(image(QIcon::fromTheme("utilities-terminal")), terminal)
        << "the fallback theme makes generic names resolve";
    const std::pair<const char*, QImage> cases[] = {
        {"kvip-alpha.desktop", terminal},
        {"kvip-file-icon.desktop", red},
        {"kvip-no-icon.desktop", generic},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QIcon icon = workspace_->iconForFile((dataHome() / file).string());
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(image(icon), expected);
    }
    // A path with no file behind it still gives an icon that can be drawn.
    EXPECT_FALSE(workspace_->iconForFile((session() / "missing-file").string()).isNull());
}

TEST_F(WorkspaceTest, InstalledApplicationsAreWhatMenusShowFirstCopyWinning) {
    const auto installed = workspace_->installedApplications();
    const auto find = [&](const std::string& id) {
        return std::find_if(installed.begin(), installed.end(),
                            [&](const auto& a) { return a.appID == id; });
    };
    ASSERT_NE(find("kvip-alpha"), installed.end());
    EXPECT_EQ(find("kvip-alpha")->name, "Alpha Test");
    // Left out of the menus by NoDisplay, though it is a valid application entry.
    EXPECT_EQ(find("kvip-hidden-menu"), installed.end());
    EXPECT_EQ(find("kvip-link"), installed.end());
    ASSERT_NE(find("kvip-twice"), installed.end());
    EXPECT_EQ(find("kvip-twice")->location, (dataHome() / "kvip-twice.desktop").string());
    // The copy in the second folder must not appear beside the one that hides it.
    EXPECT_EQ(std::count_if(installed.begin(), installed.end(),
                            [](const auto& a) { return a.appID == "kvip-twice"; }),
              1);
}

TEST_F(WorkspaceTest, ApplicationIDForFileOnlyInsideTheDataFolders) {
    // The same name and content as a real entry, so the folder is the one difference: a copy
    // elsewhere has no ID.
    const fs::path outside = session() / "elsewhere/kvip-alpha.desktop";
    test::writeFile(outside, test::readFile(dataHome() / "kvip-alpha.desktop"));
    // An ID is given just when looking it up would lead back to this very file. The second copy of
    // kvip-twice fails that test because its ID belongs to the data home's file.
    const std::vector<std::pair<fs::path, std::optional<std::string>>> cases = {
        {dataHome() / "kvip-alpha.desktop", "kvip-alpha"},
        {dataHome() / "sub/kvip-nested.desktop", "sub-kvip-nested"},
        {secondData() / "kvip-shared-two.desktop", "kvip-shared-two"},
        {secondData() / "kvip-twice.desktop", std::nullopt}, // shadowed by the data home's copy
        {dataHome() / "kvip-link.desktop", std::nullopt},    // not an application
        {outside, std::nullopt},
        {dataHome() / "kvip-missing.desktop", std::nullopt},
    };
    for (const auto& [path, id] : cases)
        EXPECT_EQ(workspace_->applicationIDForFile(path.string()), id) << path;
}

TEST_F(WorkspaceTest, OpeningAURLWithoutHandlerIsLogged) {
    workspace_->openURL("kvip-no-handler://x");
    ASSERT_TRUE(waitUntil([&] {
        // Just the beginning is compared, as the rest is the system's error text. The log holds
        // the whole suite's lines, so the line may stand anywhere in it.
        return std::any_of(log_->lines.begin(), log_->lines.end(), [](const std::string& line) {
            return line.starts_with("Kvip AI: kunne ikke åbne kvip-no-handler://x: ");
        });
    }));
}

TEST_F(WorkspaceTest, WithoutSystemBusTheStartLogsOnceAndWakeNeverComes) {
    const auto mentions =
        std::count_if(log_->lines.begin(), log_->lines.end(), [](const std::string& line) {
            return line.starts_with("Kvip AI: no system bus");
        });
    // Counted over the log since the workspace was made for the suite: not one line per test or
    // per observer.
    EXPECT_EQ(mentions, 1);
    int wakes = 0;
    // Observing must work, and be undone, even without a bus to listen on.
    const ObserverToken token = workspace_->observeWake([&] { ++wakes; });
    workspace_->removeObserver(token);
    EXPECT_EQ(wakes, 0);
}

// Under a window manager that maps new windows without focus (fvwm's default configuration).
class LaunchFocus : public WorkspaceTest {
protected:
    void SetUp() override {
        // Out of the way of new windows, which fvwm would otherwise focus under the pointer.
        test::runCommand("xdotool", {"mousemove", "640", "790"});
        xcb_connection_t* c = x_->connection();
        // Activation requests are client messages sent to the root window, and they reach clients
        // that selected substructure events there. This call replaces the connection's whole mask
        // for the root window, so the property changes that announce a new active window have to
        // be in it as well.
        const std::uint32_t mask =
            XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, x_->root(), XCB_CW_EVENT_MASK, &mask);
        x_->flush();
        const xcb_atom_t type = x_->atom("_NET_ACTIVE_WINDOW");
        handler_ = x_->addEventHandler([this, type](const xcb_generic_event_t& event) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // The top bit marks an event sent by a client and is stripped first: a sent client
            // message arrives as 161, and 161 & 0x7f is 33, XCB_CLIENT_MESSAGE. The second data
            // word of such a request is its timestamp.
            if ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE && message.type == type)
                requests_.push_back({message.window, message.data.data32[1]});
        });
    }
    void TearDown() override {
        // The handler refers to this fixture, whereas the connection lives on for the next test,
        // so it must go before the object does.
        x_->removeEventHandler(handler_);
        WorkspaceTest::TearDown();
    }

    // Opens the entry as a shake made at server time `shakeTime` would; then later input comes.
    void launch(const std::string& id, std::uint32_t shakeTime) {
        x_->noteInputTime(shakeTime);
        open(id);
        // Five seconds later than the shake: a request stamped with the latest input instead of
        // the launch's would show the wrong time.
        x_->noteInputTime(shakeTime + 5000);
    }
    // The window of the test application with this instance name once it is managed.
    std::optional<WindowFacts> managed(const std::string& instance) {
        // Called again and again while waiting, so it also notes the PID for stopAll, and does so
        // once per process.
        for (WindowFacts& facts : windows_->facts(windows_->clientList()))
            if (facts.instance == instance) {
                if (facts.pid && std::find(launchedPIDs_.begin(), launchedPIDs_.end(),
                                           *facts.pid) == launchedPIDs_.end())
                    launchedPIDs_.push_back(*facts.pid);
                return std::move(facts);
            }
        return std::nullopt;
    }
    // xdotool's own activations are recorded as well, so the requests are filtered by the window
    // they ask for.
    std::vector<xcb_window_t> requestsFor(xcb_window_t window) const {
        std::vector<xcb_window_t> times;
        for (const auto& [target, time] : requests_)
            if (target == window)
                times.push_back(time);
        return times;
    }
    // Serves the event loop until every event up to now has been handled.
    void drain() {
        // The round trip brings the server's earlier events into this process; the 300 ms after it
        // let the loop hand them to the handlers.
        x_->sync();
        waitUntil([] { return false; }, 300);
    }

    int handler_ = 0;
    std::vector<std::pair<xcb_window_t, std::uint32_t>> requests_;
};

TEST_F(LaunchFocus, ALaunchedWindowMappedWithoutFocusIsActivatedOnceWithTheShakesTime) {
    const xcb_window_t before = start({"--instance", "alpha"});
    activateWithXdotool(before);
    // Taken as X server time, which is a count of milliseconds in 32 bits, hence the cast.
    const auto shakeTime = static_cast<std::uint32_t>(x11::monotonicMilliseconds());
    launch("kvip-focus", shakeTime);
    ASSERT_TRUE(waitUntil([&] { return managed("kvip-focus").has_value(); }));
    const xcb_window_t launched = managed("kvip-focus")->window;
    EXPECT_TRUE(waitUntil([&] { return windows_->activeWindow() == launched; }));
    // The request reached the window manager before it set the active window, but reading that
    // property may have left the request's echo in xcb's queue: serve it first.
    drain();
    // Compared as a whole list: exactly one request, stamped with the shake's time and not with
    // the input 5000 ms later.
    EXPECT_EQ(requestsFor(launched), std::vector<xcb_window_t>{shakeTime});

    // The user moves on; the application's window shows again (withdrawn and mapped anew):
    // it is not brought forward a second time.
    activateWithXdotool(before);
    // The second line in the PID file tells that the window has been shown for the second time.
    ASSERT_TRUE(waitUntil([&] { return pidCount("focus") == 2; }));
    ASSERT_TRUE(waitUntil([&] { return managed("kvip-focus").has_value(); }));
    drain();
    // The window keeps its number when it is withdrawn and mapped anew, so a second request would
    // be counted here.
    EXPECT_EQ(requestsFor(launched).size(), 1u);
    EXPECT_EQ(windows_->activeWindow(), before);
}

TEST_F(LaunchFocus, NotWhenTheUserHasMovedOnOrTheWindowComesLate) {
    const xcb_window_t first = start({"--instance", "alpha"});
    const xcb_window_t second = start({"--instance", "alpha"});
    activateWithXdotool(first);
    // This window is mapped after 6000 ms, which leaves time for the change of windows on the next
    // line.
    launch("kvip-focus-slow", static_cast<std::uint32_t>(x11::monotonicMilliseconds()));
    activateWithXdotool(second); // before the launched window maps
    // Launched after the user's last change of windows, so here the delay of 11000 ms is the
    // reason not to activate.
    launch("kvip-focus-late", static_cast<std::uint32_t>(x11::monotonicMilliseconds()));
    ASSERT_TRUE(waitUntil([&] { return managed("kvip-focus-slow").has_value(); }));
    // A limit of 60 seconds of its own, since the window does not even exist for the first eleven.
    ASSERT_TRUE(waitUntil([&] { return managed("kvip-focus-late").has_value(); }, 60000));
    drain();
    EXPECT_TRUE(requestsFor(managed("kvip-focus-slow")->window).empty());
    EXPECT_TRUE(requestsFor(managed("kvip-focus-late")->window).empty());
    // Neither launched window has taken the front from the one the user chose last.
    EXPECT_EQ(windows_->activeWindow(), second);
}

} // namespace
} // namespace kvip
