// Services that read the session's environment once per process; each case runs in a process
// of its own (see CMakeLists.txt).

#include "DesktopTestSupport.hpp"
#include "LogindWakeMonitor.hpp"
#include "ReduceMotionSetting.hpp"
#include "kvip/linux/LinuxPlatform.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace kvip {
namespace {

namespace fs = std::filesystem;

fs::path configHome() {
    return test::environment("XDG_CONFIG_HOME");
}

TEST(ReduceMotion, GnomeSwitchDecides) {
    // GSETTINGS_BACKEND=keyfile: GSettings reads this file instead of dconf.
    const fs::path keyfile = configHome() / "glib-2.0/settings/keyfile";
    test::writeFile(keyfile, "[org/gnome/desktop/interface]\nenable-animations=false\n");
    test::writeFile(configHome() / "kdeglobals", "[KDE]\nAnimationDurationFactor=1\n");
    ReduceMotionSetting setting;
    EXPECT_TRUE(setting.reduceMotion());
    test::writeFile(keyfile, "[org/gnome/desktop/interface]\nenable-animations=true\n");
    test::writeFile(configHome() / "kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
    // The change reaches GSettings through the main loop.
    EXPECT_TRUE(test::waitUntil([&] { return !setting.reduceMotion(); }));
}

TEST(ReduceMotion, KdeFactorWithoutGnomeSchema) {
    ReduceMotionSetting setting;
    const std::pair<const char*, bool> cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[General]\nAnimationDurationFactor=0\n", false},
    };
    for (const auto& [kdeglobals, reduced] : cases) {
        test::writeFile(configHome() / "kdeglobals", kdeglobals);
        EXPECT_EQ(setting.reduceMotion(), reduced) << kdeglobals;
    }
    // No file to read: its open would wait for a writer for ever.
    fs::remove(configHome() / "kdeglobals");
    ASSERT_EQ(::mkfifo((configHome() / "kdeglobals").c_str(), 0600), 0);
    EXPECT_FALSE(setting.reduceMotion());
    fs::remove(configHome() / "kdeglobals");
}

TEST(ReduceMotion, NothingSetMeansNo) {
    fs::remove(configHome() / "kdeglobals");
    EXPECT_FALSE(ReduceMotionSetting().reduceMotion());
}

// The session's private bus stands in for the system bus; the test owns logind's name on it.
TEST(Wake, OnlyTheEndOfSleepIsAWake) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", test::environment("DBUS_SESSION_BUS_ADDRESS").c_str(), 1);
    // logind owns its name before the program starts, as on a real system.
    QDBusConnection logind =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-logind");
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    test::RecordingLog log;
    LogindWakeMonitor monitor(log);
    EXPECT_TRUE(log.lines.empty());
    int wakes = 0;
    constexpr std::uint64_t id = 1;
    monitor.add(id, [&] { ++wakes; });
    const auto send = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    };
    send(true);
    send(false);
    ASSERT_TRUE(test::waitUntil([&] { return wakes == 1; }));
    monitor.remove(id);
    send(false);
    // The removed handler sees nothing, whereas a second observer does.
    int later = 0;
    monitor.add(2, [&] { ++later; });
    send(false);
    ASSERT_TRUE(test::waitUntil([&] { return later >= 1; }));
    EXPECT_EQ(wakes, 1);
}

TEST(Wake, WithoutSystemBusOneLineAndNoNotifications) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kvip-system-bus", 1);
    test::RecordingLog log;
    LogindWakeMonitor monitor(log);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("Kvip AI: no system bus, so no wake notifications: "))
        << log.lines[0];
}

class BackendInitialization : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = test::environment("HOME");
        runtime_ = test::environment("XDG_RUNTIME_DIR");
    }
    std::string home_, runtime_;
};

TEST_F(BackendInitialization, AddsExistingSandboxExportsOnce) {
    const std::string exports = home_ + "/.local/share/flatpak/exports/share";
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    initializeLinuxBackend();
    EXPECT_EQ(test::environment("XDG_DATA_DIRS"),
              "/usr/local/share:/usr/share"); // no export folder yet
    fs::create_directories(exports + "/applications");
    initializeLinuxBackend();
    initializeLinuxBackend();
    EXPECT_EQ(test::environment("XDG_DATA_DIRS"), exports + ":/usr/local/share:/usr/share");
}

TEST_F(BackendInitialization, NeverLetsABusBeAutoLaunched) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    initializeLinuxBackend();
    EXPECT_EQ(test::environment("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    // GDBus fails at once instead of starting a daemon of its own.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    EXPECT_EQ(bus, nullptr);
    g_clear_error(&error);
    EXPECT_FALSE(fs::exists(home_ + "/.dbus"));

    // A user bus at $XDG_RUNTIME_DIR/bus is the session bus.
    const std::string socketPath = runtime_ + "/bus";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    initializeLinuxBackend();
    EXPECT_EQ(test::environment("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + socketPath);
    close(fd);
    fs::remove(socketPath);

    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere", 1);
    initializeLinuxBackend();
    EXPECT_EQ(test::environment("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/somewhere");
}

} // namespace
} // namespace kvip
