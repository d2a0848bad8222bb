// The program's side of the extension (ShellConnection) on a real headless GNOME Shell, with
// the extension of this build or the one of interface version 1 (KVIP_SHELL_VERSION says which:
// GNOME keeps the extension it loaded until the next login, so an upgraded program meets the
// old one), and a caller whose bus connection outlives the program it was made by.

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/gnome/ShellWireTypes.hpp"
#include "kvip/testsupport/TestMain.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QDBusArgument>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvip::gnome {
namespace {

using kvip::testing::waitUntil;

unsigned expectedVersion() {
    const QByteArray version = qgetenv("KVIP_SHELL_VERSION");
    return version.isEmpty() ? shellInterfaceVersion : version.toUInt();
}

class OpenOnShell : public ::testing::Test {
protected:
    void SetUp() override {
        shell = std::make_unique<ShellConnection>(log);
        QObject::connect(shell.get(), &ShellConnection::frontAppChanged, &context,
                         [this](const QString& id) { front = id; });
        ASSERT_TRUE(waitUntil([&] { return shell->available(); })) << "the extension never came";
    }

    struct Opened {
        bool done = false;
        bool opened = false;
        ShellError error;
    };
    Opened open(const QString& id) {
        Opened result;
        shell->openApp(id, &context, [&](bool opened, const ShellError& error) {
            result = {true, opened, error};
        });
        EXPECT_TRUE(waitUntil([&] { return result.done; })) << "no answer for " << id.toStdString();
        return result;
    }

    bool inFront(const QString& id) {
        return waitUntil([&] { return front == id; }, 120000);
    }

    // The processes the shell counts as the application's.
    QList<uint> processesOf(const QString& id) {
        const QDBusMessage reply = shell->callNow(QStringLiteral("GetRunningApps"), {}, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        const auto apps = qdbus_cast<QList<ShellRunningApp>>(reply.arguments().at(0));
        for (const ShellRunningApp& app : apps)
            if (app.id == id)
                return app.pids;
        return {};
    }

    fakes::FakeSystemLog log;
    std::unique_ptr<ShellConnection> shell;
    QObject context;
    QString front;
};

TEST_F(OpenOnShell, LaunchesWhatDoesNotRunAndRaisesWhatDoesWithoutASecondCopy) {
    EXPECT_EQ(shell->interfaceVersion(), expectedVersion());
    const QString demo = QStringLiteral("org.gtk.Demo4");
    const QString foot = QStringLiteral("foot");

    EXPECT_TRUE(open(demo).opened);
    ASSERT_TRUE(inFront(demo)) << "gtk4-demo never came to front";
    ASSERT_TRUE(waitUntil([&] { return processesOf(demo).size() == 1; }));
    const QList<uint> first = processesOf(demo);

    EXPECT_TRUE(open(foot).opened);
    ASSERT_TRUE(inFront(foot)) << "foot never came to front";
    EXPECT_TRUE(open(demo).opened);
    ASSERT_TRUE(inFront(demo)) << "gtk4-demo was not raised";
    EXPECT_EQ(processesOf(demo), first);

    const auto unknown = open(QStringLiteral("no.such.App"));
    EXPECT_FALSE(unknown.opened);
    EXPECT_EQ(unknown.error.name, "dk.kvip.KvipAI.Shell1.Error.NotFound");
}

// --connect-then-exec: this process connects to the session bus and forks; the child takes the
// connection, is served once, lets this process run /bin/sleep instead (an executable the
// extension does not accept) and then asks to subscribe. It prints each answer on a line.
std::string answerTo(GDBusConnection* bus, const char* method) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, shellBusName, shellObjectPath, shellInterface, method, nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 30000, nullptr, &error);
    if (reply) {
        g_variant_unref(reply);
        return "ok";
    }
    gchar* remote = g_dbus_error_get_remote_error(error);
    std::string name = remote ? remote : error->message;
    g_free(remote);
    g_error_free(error);
    return name;
}

int connectThenExec(int, char**) {
    const std::string address = qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString();
    const std::string prefix = "unix:path=";
    if (address.rfind(prefix, 0) != 0)
        return 2;
    const std::string path = address.substr(prefix.size(), address.find(',') - prefix.size());
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    path.copy(where.sun_path, sizeof where.sun_path - 1);
    int go[2];
    if (socketFd < 0 || connect(socketFd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        pipe(go) != 0)
        return 2;
    const pid_t connector = getpid();
    if (fork() != 0) {
        // The process the bus knows for the connection: it waits for the word, then runs
        // something else.
        char word = 0;
        if (read(go[0], &word, 1) != 1)
            return 2;
        execl("/bin/sleep", "sleep", "120", nullptr);
        return 2;
    }
    GSocket* socket = g_socket_new_from_fd(socketFd, nullptr);
    GSocketConnection* stream = g_socket_connection_factory_create_connection(socket);
    GDBusConnection* bus = g_dbus_connection_new_sync(
        G_IO_STREAM(stream), nullptr,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus)
        return 2;
    std::printf("GetVersion %s\n", answerTo(bus, "GetVersion").c_str());
    std::fflush(stdout);
    if (write(go[1], "x", 1) != 1)
        return 2;
    const std::string exe = "/proc/" + std::to_string(connector) + "/exe";
    char target[256] = {};
    for (int i = 0; i < 1000; ++i) {
        const ssize_t length = readlink(exe.c_str(), target, sizeof target - 1);
        target[length > 0 ? length : 0] = '\0';
        if (QByteArray(target).endsWith("/sleep"))
            break;
        usleep(10000);
    }
    std::printf("Subscribe %s\n", answerTo(bus, "Subscribe").c_str());
    std::fflush(stdout);
    kill(connector, SIGTERM);
    return 0;
}
const kvip::testing::ChildMode connectThenExecMode{"--connect-then-exec", &connectThenExec};

// A process can make its own bus connection, fork, and run another program while its child
// keeps the connection. The extension asks the bus for the connection's process; it asks again
// when a stream of signals is asked for, and by then that process runs something it refuses.
TEST(CallerOnShell, AConnectionWhoseProcessRanSomethingElseIsRefusedItsStreams) {
    QProcess helper;
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--connect-then-exec")});
    // The child has written its answers before it ends the process started here.
    ASSERT_TRUE(helper.waitForFinished(90000));
    const QString answers = QString::fromUtf8(helper.readAllStandardOutput());
    EXPECT_EQ(answers.toStdString(),
              "GetVersion ok\nSubscribe org.freedesktop.DBus.Error.AccessDenied\n");
}

} // namespace
} // namespace kvip::gnome
