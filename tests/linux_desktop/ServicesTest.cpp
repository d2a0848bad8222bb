// The backend's smaller services: start at login, the system log, /proc evidence, the
// compositor check.

#include "DesktopTestSupport.hpp"
#include "EveryService.hpp"
#include "ProcessFacts.hpp"
#include "SyslogSystemLog.hpp"
#include "X11Compositor.hpp"
#include "XdgAutostartLoginItem.hpp"
#include "kvip/linux/LinuxPlatform.hpp"

#include <csignal>
#include <functional>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvip {
namespace {

namespace fs = std::filesystem;

// An executable (a copy of true) at `path`.
fs::path program(const fs::path& path) {
    // GoogleTest builds a new fixture object for each test, so the AutostartTest members make
    // these copies again each time. Existing folders are accepted, and overwrite_existing keeps
    // the second copy from throwing.
    fs::create_directories(path.parent_path());
    fs::copy_file("/bin/true", path, fs::copy_options::overwrite_existing);
    return path;
}

// Gives each test an empty autostart state and two login items with the same ID, which therefore
// share one entry file and differ only in the program they stand for. The items are constructed
// before SetUp changes PATH and XDG_CONFIG_DIRS, so the expectations hold only if an item consults
// both when it is called, not when it is built.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path session = test::environment("KVIP_SESSION_DIR");
        systemDir_ = session / "system-xdg";
        // Clears what an earlier test left. remove_all also copes with a plain file in the
        // autostart folder's place.
        fs::remove_all(systemDir_);
        fs::remove_all(userFile().parent_path());
        // Replaces the whole search list, so entries installed on the machine cannot influence a
        // status. TearDown puts back PATH alone; this value stays for the rest of the process.
        setenv("XDG_CONFIG_DIRS", systemDir_.c_str(), 1);
        // The installed program: "kvip-ai" on PATH, a link to the binary in its own folder.
        const fs::path bin = session / "installed/bin";
        fs::create_directories(bin);
        // create_symlink throws when the name exists, and the link of the previous test is still
        // there. remove takes away the link itself, not the program it leads to.
        fs::remove(bin / "kvip-ai");
        fs::create_symlink(installedProgram_, bin / "kvip-ai");
        // Kept before the folder is put in front, so that TearDown restores the old value and the
        // prefixes do not pile up from test to test.
        path_ = test::environment("PATH");
        setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", path_.c_str(), 1); }

    // The file name is the ID given to both items plus ".desktop". The system-wide test uses the
    // same name under systemDir_, which is what makes the two files one entry.
    fs::path userFile() const {
        return fs::path(test::environment("XDG_CONFIG_HOME")) / "autostart/dk.kvip.KvipAI.desktop";
    }
    // Reads a key of the user's entry as GLib does.
    std::string userKey(const char* key) const {
        // An unreadable file, a missing key and an empty value all give "". A test that expects ""
        // therefore cannot tell these apart.
        GKeyFile* file = g_key_file_new();
        std::string value;
        if (g_key_file_load_from_file(file, userFile().c_str(), G_KEY_FILE_NONE, nullptr))
            if (gchar* text = g_key_file_get_string(file, "Desktop Entry", key, nullptr)) {
                value = text;
                g_free(text);
            }
        g_key_file_free(file);
        return value;
    }

    // Members are initialised in the order of declaration: the session folder first, then the
    // programs inside it, then the items that take the program paths. Moving a line up would use a
    // member before it has its value.
    const fs::path session_ = test::environment("KVIP_SESSION_DIR");
    // The folder name holds a space on purpose, so that the Exec line for this program has to be
    // quoted.
    const fs::path elsewhereProgram_ = program(session_ / "opt/kvip ai/kvip-ai");
    const fs::path installedProgram_ = program(session_ / "installed/lib/kvip-ai");
    fs::path systemDir_;
    std::string path_;
    // Run from a folder of its own, and the copy that is installed.
    XdgAutostartLoginItem item_{"dk.kvip.KvipAI", "Kvip AI", "kvip-ai", elsewhereProgram_};
    XdgAutostartLoginItem installed_{"dk.kvip.KvipAI", "Kvip AI", "kvip-ai", installedProgram_};
};

TEST_F(AutostartTest, RegisteringWritesAnEntryThatStartsTheProgram) {
    EXPECT_EQ(item_.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(item_.registerItem(), std::nullopt);
    EXPECT_EQ(item_.status(), LoginItemStatus::enabled);
    const std::string quoted = "\"" + elsewhereProgram_.string() + "\"";
    EXPECT_EQ(userKey("Exec"), quoted);
    EXPECT_EQ(userKey("Type"), "Application");
    // What a session manager would run: the quoted path, split back into one argument.
    gchar** argv = nullptr;
    // Fatal on failure, because argv stays null then and the next lines index it.
    ASSERT_TRUE(g_shell_parse_argv(userKey("Exec").c_str(), nullptr, &argv, nullptr));
    EXPECT_EQ(argv[0], elsewhereProgram_.string());
    EXPECT_EQ(argv[1], nullptr);
    g_strfreev(argv);

    EXPECT_EQ(item_.unregisterItem(), std::nullopt);
    // With no system-wide entry to override, switching off deletes the file instead of leaving a
    // hidden entry behind.
    EXPECT_FALSE(fs::exists(userFile()));
    EXPECT_EQ(item_.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(item_.unregisterItem(), std::nullopt); // nothing to remove is no failure

    // The installed program is started by its name.
    EXPECT_EQ(installed_.registerItem(), std::nullopt);
    // Looking up "kvip-ai" on PATH finds the link in installed/bin, which leads to
    // installedProgram_, so the bare name is enough. For item_ the same lookup ends at a different
    // file, hence the full path above.
    EXPECT_EQ(userKey("Exec"), "kvip-ai");
    EXPECT_EQ(installed_.status(), LoginItemStatus::enabled);
}

TEST_F(AutostartTest, AnEntryThatNoLongerRunsThisProgramIsNotFound) {
    // What counts is which file the first word of Exec leads to. Further arguments do not matter,
    // and the path of the link in installed/bin is as good as the name. The copy in "opt/kvip ai"
    // has the same contents but is another file, so it gives notFound, as do a missing path and a
    // line that cannot be parsed. Hidden is judged before the program: Exec=true alone is
    // notFound, with Hidden=true it is notRegistered.
    const std::pair<std::string, LoginItemStatus> cases[] = {
        {"Exec=kvip-ai", LoginItemStatus::enabled},
        {"Exec=kvip-ai --settings", LoginItemStatus::enabled},
        {"Exec=" + (session_ / "installed/bin/kvip-ai").string(), LoginItemStatus::enabled},
        {"Exec=\"" + elsewhereProgram_.string() + "\"", LoginItemStatus::notFound},
        {"Exec=" + (session_ / "moved/kvip-ai").string(), LoginItemStatus::notFound},
        {"Exec=true", LoginItemStatus::notFound},
        {"Exec=\"unclosed", LoginItemStatus::notFound},
        {"Exec=true\nHidden=true", LoginItemStatus::notRegistered},
    };
    for (const auto& [keys, status] : cases) {
        test::writeFile(userFile(),
                        "[Desktop Entry]\nType=Application\nName=Kvip AI\n" + keys + "\n");
        EXPECT_EQ(installed_.status(), status) << keys;
    }
    // Switching on writes the entry anew; switching off removes it.
    EXPECT_EQ(installed_.registerItem(), std::nullopt);
    EXPECT_EQ(userKey("Exec"), "kvip-ai");
    EXPECT_EQ(installed_.status(), LoginItemStatus::enabled);
    // The entry now starts another program, and switching off must still remove it.
    test::writeFile(userFile(), "[Desktop Entry]\nType=Application\nName=Kvip AI\nExec=true\n");
    EXPECT_EQ(installed_.unregisterItem(), std::nullopt);
    EXPECT_FALSE(fs::exists(userFile()));
}

// Here unregistering cannot simply delete the user's file, as the system-wide entry would still
// apply. The user's file of the same name with Hidden=true overrides it.
TEST_F(AutostartTest, ASystemWideEntryIsSwitchedOffByHidingIt) {
    test::writeFile(systemDir_ / "autostart/dk.kvip.KvipAI.desktop",
                    "[Desktop Entry]\nType=Application\nName=Kvip AI\nExec=kvip-ai\n");
    EXPECT_EQ(installed_.status(), LoginItemStatus::enabled);
    EXPECT_EQ(item_.status(), LoginItemStatus::notFound); // it starts the installed copy
    EXPECT_EQ(installed_.unregisterItem(), std::nullopt);
    EXPECT_EQ(userKey("Hidden"), "true");
    EXPECT_EQ(installed_.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(installed_.registerItem(), std::nullopt);
    // Satisfied both by a user entry without the key and by no user entry at all; the status on
    // the next line shows that the program starts again.
    EXPECT_EQ(userKey("Hidden"), "");
    EXPECT_EQ(installed_.status(), LoginItemStatus::enabled);
}

// Uses item_, for which Exec=kvip-ai alone would give notFound because it starts the installed
// copy. The result notRegistered shows that the switch is judged before the program.
TEST_F(AutostartTest, GnomesSwitchTurnsTheEntryOff) {
    test::writeFile(userFile(), "[Desktop Entry]\nType=Application\nName=Kvip AI\nExec=kvip-ai\n"
                                "X-GNOME-Autostart-enabled=false\n");
    EXPECT_EQ(item_.status(), LoginItemStatus::notRegistered);
}

// What someone left at the entry's place is no entry, and reading it never waits: a FIFO would
// hold the program at start for ever. Switching on replaces it with a real entry.
TEST_F(AutostartTest, AnythingButAnEntryOfSaneSizeAtItsPlaceIsNoEntry) {
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Kvip AI\nExec=kvip-ai\n";
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"an entry of over 1 MiB",
         [&](const fs::path& path) {
             // The padding is 1 << 20 = 1048576 characters behind a "#", so the file exceeds 1 MiB
             // by the entry's own length. As the padding is only a key file comment, the size
             // alone is what rules the entry out.
             test::writeFile(path, entry + "#" + std::string(1 << 20, 'x'));
         }},
    };
    for (const auto& [what, make] : cases) {
        // SetUp removed the folder, and mkfifo does not create missing parents.
        fs::create_directories(userFile().parent_path());
        make(userFile());
        EXPECT_EQ(test::withoutWaitingOn(userFile(), [this] { return installed_.status(); }),
                  LoginItemStatus::notRegistered)
            << what;
        EXPECT_EQ(installed_.registerItem(), std::nullopt) << what;
        // Shows that the FIFO was replaced. Opening it for writing would have left a FIFO in
        // place.
        EXPECT_TRUE(fs::is_regular_file(userFile())) << what;
        EXPECT_EQ(installed_.status(), LoginItemStatus::enabled) << what;
        // mkfifo fails on a name that exists, so each round leaves the place empty whatever the
        // order of the cases.
        fs::remove(userFile());
    }
}

TEST_F(AutostartTest, FailuresCarryTheSystemsErrorText) {
    // The autostart folder's place is taken by a file.
    test::writeFile(userFile().parent_path(), "not a folder");
    // Creating the entry needs a folder where a file lies, which the system reports as ENOTDIR.
    // The error must carry GLib's domain for file errors and name the folder, not the entry file.
    const auto error = item_.registerItem();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "g-file-error-quark");
    const std::string folder = userFile().parent_path().string();
    EXPECT_EQ(error->localizedDescription, folder + ": " + std::strerror(ENOTDIR));
    fs::remove(userFile().parent_path());
}

TEST(AutostartExec, ProgramPathsAreQuotedAsTheDesktopEntrySpecificationSays) {
    // A space, a double quote, a dollar sign or a backslash puts the whole path in quotes, and the
    // last three also get a backslash in front. A percent sign would begin a field code, so it is
    // doubled, but it needs no quotes: /opt/100%/kvip becomes /opt/100%%/kvip.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/kvip-ai", "/usr/bin/kvip-ai"},
        {"/opt/my apps/kvip-ai", "\"/opt/my apps/kvip-ai\""},
        {"/opt/a\"b/kvip", "\"/opt/a\\\"b/kvip\""},
        {"/opt/$HOME/kvip", "\"/opt/\\$HOME/kvip\""},
        {"/opt/100%/kvip", "/opt/100%%/kvip"},
        {"/opt/back\\slash", "\"/opt/back\\\\slash\""},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execLine(program), exec) << program;
}

TEST(SystemLog, CopiesLinesToStderrWhenThatIsATerminal) {
    int terminal = -1;
    // The child gets a new pseudo-terminal as its standard input, output and error, so its stderr
    // is a terminal however the test itself is run. The parent reads the other end.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        SyslogSystemLog log("kvip-ai-test");
        log.log("Kvip AI: on the terminal");
        // _exit skips the exit handlers and stream buffers copied from the parent, which must not
        // run a second time in the child.
        _exit(0);
    }
    std::string output;
    char buffer[256];
    // On Linux the read fails with EIO, rather than returning 0, once the child has closed the
    // terminal. Both end the loop, and neither is an error here.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    waitpid(child, nullptr, 0);
    close(terminal);
    EXPECT_NE(output.find("Kvip AI: on the terminal"), std::string::npos) << output;
}

TEST(SnapCgroup, NamesTheSnapsDesktopEntry) {
    // The ID is the snap's name and the app's name joined by "_", without the unique part, which
    // may follow a dot or a hyphen. "snap.code.code-4242.scope" loses "-4242", whereas in
    // "snap.my-tool.run-server.1234abcd.scope" the hyphens belong to the names and stay. Lines of
    // both cgroup versions are accepted.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "snap.firefox.firefox.6a7f2f34-0d9e-4e28-9b8c-3b1d8e1d1e2c.scope\n",
         "firefox_firefox"},
        {"1:name=systemd:/user.slice/snap.code.code-4242.scope\n", "code_code"},
        {"0::/user.slice/snap.my-tool.run-server.1234abcd.scope\n", "my-tool_run-server"},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
    };
    for (const auto& [cgroup, id] : cases)
        EXPECT_EQ(process::snapIDFromCgroup(cgroup), id) << cgroup;
}

TEST(ExecArguments, AreWhatTheProgramIsGivenWithoutFieldCodes) {
    using Words = std::vector<std::string>;
    // The first word, the program, is dropped. A word that is only a field code vanishes, one that
    // contains a code keeps the rest ("--file=%f" gives "--file="), and "%%" becomes "%". An
    // unclosed quote gives an empty list, the same as a line without arguments.
    const std::pair<const char*, Words> cases[] = {
        {"xterm", {}},
        {"xterm %F", {}},
        {"firefox --new-window %u", {"--new-window"}},
        {"xterm -class AppA -e sleep 600", {"-class", "AppA", "-e", "sleep", "600"}},
        {"\"/opt/my apps/tool\" --name \"a b\" %U", {"--name", "a b"}},
        {"tool --ratio=100%% %i %c %k", {"--ratio=100%"}},
        {"tool --file=%f", {"--file="}},
        {"tool \"unclosed", {}},
        {"", {}},
    };
    for (const auto& [exec, arguments] : cases)
        EXPECT_EQ(execArguments(exec), arguments) << exec;
}

// Entries that share one executable, each given by its Exec arguments, against the arguments a
// process was started with.
TEST(ProgramClaims, TheCommandLineTellsApartEntriesOfOneProgram) {
    using Words = std::vector<std::string>;
    const Words plain{};
    const Words appA{"-class", "AppA", "-e", "sleep", "600"};
    const Words appB{"-class", "AppB", "-e", "sleep", "600"};
    const Words appAShort{"-class", "AppA"};
    struct Case {
        const char* what;
        std::vector<Words> entries;
        Words process;
        // Indexes into entries, in rising order; empty when no entry may claim the process.
        std::vector<std::size_t> claims;
    };
    // A single entry claims everything. Among several, those whose arguments begin the process's
    // line compete and the longest wins: for appA's line, appAShort matches 2 words and appA all
    // 5, so appA claims. With "-e top" appA fails at its fourth word and appAShort remains. Two
    // equally long matches claim nothing, and the plain entry does not step in. Plain entries
    // claim only when no other entry matches.
    const Case cases[] = {
        {"one entry claims whatever the flags", {{"--new-window"}}, {"--private"}, {0}},
        {"one entry without arguments", {plain}, {"-class", "Other"}, {0}},
        {"the entry whose arguments begin the line", {appA, appB}, appA, {0}},
        {"a line with more after the entry's arguments",
         {appA, appB},
         Words{"-class", "AppB", "-e", "sleep", "600", "extra"},
         {1}},
        {"a hand-started copy matches neither", {appA, appB}, {"-class", "Other"}, {}},
        {"the plain entry takes what no other claims",
         {appA, plain, appB},
         {"-class", "Other"},
         {1}},
        {"the plain entry yields to a match", {plain, appA}, appA, {1}},
        {"no arguments at all: the plain entry", {appA, plain}, {}, {1}},
        {"the longest match wins", {appAShort, appA, plain}, appA, {1}},
        {"a shorter match still claims", {appAShort, appA}, {"-class", "AppA", "-e", "top"}, {0}},
        {"a tie claims nothing", {appA, appA, plain}, appA, {}},
        {"several plain entries all claim", {plain, appA, plain}, {"-class", "Other"}, {0, 2}},
        {"arguments must begin the line, not appear in it",
         {appAShort, appB},
         Words{"-e", "-class", "AppA"},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programClaims(c.entries, c.process), c.claims) << c.what;
}

TEST(ProcessFacts, ReadsTheCommandLine) {
    using Words = std::vector<std::string>;
    // The length is given because a string_view made from the bare literal would stop at the first
    // NUL. The 18 bytes are 5 + 6 + 4 characters and three NULs; the final NUL ends the last
    // argument and does not begin an empty one.
    EXPECT_EQ(process::commandLineArguments(std::string_view("xterm\0-class\0AppA\0", 18)),
              (Words{"xterm", "-class", "AppA"}));
    // Two NULs in a row enclose an empty argument, which must be kept or the later ones would
    // shift.
    EXPECT_EQ(process::commandLineArguments(std::string_view("a\0\0b\0", 5)),
              (Words{"a", "", "b"}));
    EXPECT_EQ(process::commandLineArguments(""), Words{});
    const auto own = process::commandLine(static_cast<int>(getpid()));
    ASSERT_TRUE(own.has_value());
    ASSERT_FALSE(own->empty());
    // The name of this test's executable: renaming the build target means changing it here too.
    EXPECT_EQ(fs::path(own->front()).filename(), "linux_desktop_services_tests");
    EXPECT_EQ(process::commandLine(-1), std::nullopt);
}

TEST(ProcessFacts, ReadsTheStartEnvironmentAndExecutable) {
    const int pid = static_cast<int>(getpid());
    // /proc shows the environment the process was started with, not later setenv calls. The two
    // agree only while XDG_CONFIG_HOME has its starting value, which is why tests that change it
    // put it back.
    EXPECT_EQ(process::environmentVariable(pid, "XDG_CONFIG_HOME"),
              test::environment("XDG_CONFIG_HOME"));
    EXPECT_EQ(process::environmentVariable(pid, "KVIP_NO_SUCH_VARIABLE"), std::nullopt);
    EXPECT_EQ(process::executable(pid), fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(process::flatpakID(pid), std::nullopt);
    EXPECT_EQ(process::executable(-1), std::nullopt);
}

// A window's process names its own root, so what lies at its sandbox file is anyone's choice: a
// FIFO there is no sandbox, and reading it never waits for a writer.
TEST(ProcessFacts, AFifoForTheFlatpakInfoIsNoSandbox) {
    const fs::path root = fs::path(test::environment("KVIP_SESSION_DIR")) / "fifo-root";
    fs::remove_all(root);
    fs::create_directories(root);
    ASSERT_EQ(mkfifo((root / ".flatpak-info").c_str(), 0600), 0);
    // Carries one byte from the child once it has tried to change its root. Without this wait the
    // parent could examine the child while it still has the ordinary root, and the test would pass
    // without meeting the FIFO.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) { // only system calls from here: a process in that root, waiting
        // chroot needs privilege: root has it, and another user gains it inside a new user
        // namespace. Where namespaces are refused, the child answers 'n' and the test is skipped.
        const bool moved =
            (getuid() == 0 || unshare(CLONE_NEWUSER) == 0) && chroot(root.c_str()) == 0;
        const char answer = moved ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // Keeps the process alive, since its root can be looked up through /proc only while it
        // exists.
        pause();
        _exit(0);
    }
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    close(ready[1]);
    if (answer == 'y') {
        EXPECT_EQ(test::withoutWaitingOn(root / ".flatpak-info",
                                         [child] { return process::flatpakID(child); }),
                  std::nullopt);
    }
    // The child waits in pause without end, so it has to be killed and then reaped. This comes
    // before the skip because GTEST_SKIP returns from the test at once.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (answer != 'y')
        GTEST_SKIP() << "no user namespace to change the root in";
}

// The compositing manager and the XEmbed tray both announce themselves by a selection.
TEST(ScreenManagers, ArePresentWhileTheirSelectionHasAnOwner) {
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    X11Compositor compositor(*x);
    X11SystemTrayProbe tray(*x);
    const std::pair<const char*, std::function<bool()>> probes[] = {
        {"_NET_WM_CM_S0", [&] { return compositor.isActive(); }},
        {"_NET_SYSTEM_TRAY_S0", [&] { return tray.embeddingTrayPresent(); }},
    };
    xcb_connection_t* c = x->connection();
    for (const auto& [selection, present] : probes) {
        SCOPED_TRACE(selection);
        // Requires a display on which no compositing manager or tray is running; one that owned
        // the selection would fail the test here.
        EXPECT_FALSE(present());
        const xcb_window_t owner = xcb_generate_id(c);
        // An input-only window is never drawn but can own a selection. This class requires a
        // border width of 0 and a depth of 0 or the parent's.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, x->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, owner, x->atom(selection), XCB_CURRENT_TIME);
        EXPECT_TRUE(present());
        // The X server clears a selection when its owner window is destroyed, so there is no
        // separate release. This is also how a manager that crashes is seen to be gone.
        xcb_destroy_window(c, owner);
        EXPECT_FALSE(present());
    }
}

TEST(LinuxPlatform, AssemblesEveryServiceOnTheDisplay) {
    std::string error;
    auto platform = LinuxPlatform::create(&error);
    ASSERT_NE(platform, nullptr) << error;
    const Services services = platform->services();
    expectEveryServiceAndATrayIcon(services);
    // Holds only while neither the user's autostart folder nor the folders in XDG_CONFIG_DIRS have
    // an entry for the program.
    EXPECT_EQ(services.loginItem->status(), LoginItemStatus::notRegistered);
}

TEST(LinuxPlatform, WithoutDisplayTheReasonIsGiven) {
    const std::string display = test::environment("DISPLAY");
    // The two failures are told apart by their text: no display named at all, and a display named
    // on which no server answers. DISPLAY is restored at the end because later tests in the same
    // process may connect.
    unsetenv("DISPLAY");
    std::string error;
    EXPECT_EQ(LinuxPlatform::create(&error), nullptr);
    EXPECT_EQ(error, "no X display: DISPLAY is not set");
    setenv("DISPLAY", ":9999", 1);
    EXPECT_EQ(LinuxPlatform::create(&error), nullptr);
    EXPECT_EQ(error, "cannot connect to the X display \":9999\"");
    setenv("DISPLAY", display.c_str(), 1);
}

TEST(LinuxPlatform, SettingsLiveInTheConfigHome) {
    const std::string configHome = test::environment("XDG_CONFIG_HOME");
    EXPECT_EQ(LinuxPlatform::settingsDirectory(), configHome + "/kvip-ai");
    // The XDG base directory rules treat an empty variable as unset and ignore a relative path, so
    // both fall back to .config in the home folder.
    for (const char* invalid : {"", "relative/path"}) {
        setenv("XDG_CONFIG_HOME", invalid, 1);
        EXPECT_EQ(LinuxPlatform::settingsDirectory(),
                  test::environment("HOME") + "/.config/kvip-ai")
            << invalid;
    }
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
}

} // namespace
} // namespace kvip
