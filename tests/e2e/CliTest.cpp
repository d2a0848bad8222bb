// The command line and hostile environments: no display, no session bus, a display that dies.

#include "Fixture.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

namespace kvip::e2e {

namespace {

// Runs the built program as a child process under altered environments and judges it from outside:
// by exit status, output, windows and files. Runs that should end by themselves go through one
// helper that waits and returns a snapshot of the result. Tests that need the program alive hold
// their own process object, wait for a sign that start-up is over, and only then check or disturb
// it. Environment changes are made on copies, so the test process and later tests keep the
// fixture's display and bus.
struct Finished {
    QProcess::ExitStatus status;
    int code;
    QString output;
    QString errors;
};

// A private runtime directory, as a session manager makes it (owner only, or Qt refuses it).
QString makeRuntimeDirectory(const char* purpose) {
    // Purpose and process ID keep directories apart between tests and between parallel runs:
    // "nobus" in process 4242 gives kvip-e2e-nobus-4242 in the temporary folder.
    const QString path = QDir::temp().filePath(QStringLiteral("kvip-e2e-%1-%2")
                                                   .arg(QLatin1String(purpose))
                                                   .arg(QCoreApplication::applicationPid()));
    QDir().mkpath(path);
    // Set explicitly because the mode of a newly made directory depends on the umask, and an
    // existing one keeps the mode it had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

Finished runKvip(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(session::kvipBinary(), arguments);
    // Blocks without needing an event loop and buffers both output channels meanwhile, so the
    // child cannot stall on a full pipe. The wait is capped at 15 s.
    process.waitForFinished(15000);
    return {process.exitStatus(), process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

using Cli = EndToEnd;

TEST_F(Cli, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed altogether, whereas the next test leaves the variable set but empty.
    environment.remove(QStringLiteral("DISPLAY"));
    const Finished help = runKvip({QStringLiteral("--help")}, environment);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.output.contains(QLatin1String("--record-trace"))) << help.output.toStdString();
    const Finished version = runKvip({QStringLiteral("--version")}, environment);
    EXPECT_EQ(version.code, 0);
    // Compared whole, trailing newline included, so any extra text on standard output fails. The
    // expected version and build must be string literals, since they are joined at compile time.
    EXPECT_EQ(version.output, QStringLiteral("Kvip AI " KVIP_EXPECTED_VERSION
                                             " (build " KVIP_EXPECTED_BUILD ")\n"));
}

TEST_F(Cli, WithoutADisplayItSaysSoAndFails) {
    // Two ways to have no display: an empty name, and a well-formed one that relies on no server
    // running as number 97.
    for (const char* display : {"", ":97"}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        const Finished run = runKvip({}, environment);
        // An abort inside the toolkit would end the process by signal and show up as CrashExit, so
        // this is checked apart from the exit code.
        EXPECT_EQ(run.status, QProcess::NormalExit) << "no crash, no core dump";
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.errors.contains(QLatin1String("kvip-ai:"))) << run.errors.toStdString();
    }
}

TEST_F(Cli, RunsWithoutASessionBusAndStartsNone) {
    session::writeSettings({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // No runtime bus socket either, so nothing to fall back on.
    const QString runtime = makeRuntimeDirectory("nobus");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess kvip;
    kvip.setProcessEnvironment(environment);
    kvip.start(session::kvipBinary(), {});
    ASSERT_TRUE(kvip.waitForStarted());
    // The socket appears once start-up has finished; checking earlier could miss a bus launched
    // later on. The directory is private to this test, so another copy's socket cannot satisfy the
    // wait.
    EXPECT_TRUE(waitUntil([&] {
        return QFile::exists(runtime + QStringLiteral("/kvip-ai.socket"));
    })) << "did not finish starting";
    EXPECT_EQ(kvip.state(), QProcess::Running);
    const QString home = qEnvironmentVariable("HOME");
    // Auto-launching a bus leaves a .dbus directory in the home folder, so this catches a launcher
    // that has already exited; the pgrep check catches one still running.
    EXPECT_FALSE(QDir(home + QStringLiteral("/.dbus")).exists())
        << "a session bus was auto-launched";
    EXPECT_FALSE(
        runCommand(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("dbus-launch")})
            .ok());
    // The program must end before its runtime directory is removed, as its socket lives there.
    kvip.terminate();
    kvip.waitForFinished();
    QDir(runtime).removeRecursively();
}

// A Wayland desktop that no backend serves (here a session that says it is sway; the windows go
// to the fixture's X server, as they would to Xwayland): the settings window says so at start,
// and a trace is refused at once rather than recording nothing until stopped.
TEST_F(Cli, OnAWaylandDesktopNoBackendServesItSaysSo) {
    session::writeSettings({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    // Without this variable there is no Wayland display to name, while the inherited DISPLAY still
    // leads to the fixture's X server.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString logLine = QStringLiteral("Kvip AI: dette Wayland-skrivebord understøttes ikke "
                                           "endnu; ingen kvip genkendes");

    QProcess kvip;
    kvip.setProcessEnvironment(environment);
    kvip.start(session::kvipBinary(), {});
    ASSERT_TRUE(kvip.waitForStarted());
    EXPECT_TRUE(waitUntil([] {
        return desktop::visibleWindowNamed(
                   QStringLiteral("Kvip AI understøtter ikke dette skrivebord endnu"))
            .has_value();
    })) << "no notice over the settings window";
    EXPECT_TRUE(desktop::visibleWindowNamed(QStringLiteral("Kvip AI")).has_value());
    EXPECT_EQ(kvip.state(), QProcess::Running);
    kvip.terminate();
    ASSERT_TRUE(kvip.waitForFinished(10000));
    EXPECT_EQ(kvip.exitCode(), 0);
    // Read only after the exit, so the count covers the whole run: the message must appear exactly
    // once, not on every retry.
    const QString errors = QString::fromLocal8Bit(kvip.readAllStandardError());
    EXPECT_EQ(errors.count(logLine), 1) << errors.toStdString();

    const QString trace = desktop::outputDirectory() + QStringLiteral("/unsupported-trace.csv");
    // The first copy has exited by now, so this run cannot be handed over to a running instance.
    const Finished recording = runKvip({QStringLiteral("--record-trace"), trace}, environment);
    EXPECT_EQ(recording.status, QProcess::NormalExit);
    EXPECT_EQ(recording.code, 1);
    EXPECT_TRUE(recording.errors.contains(logLine)) << recording.errors.toStdString();
    EXPECT_TRUE(recording.errors.contains(
        QStringLiteral("kvip-ai: intet optaget: dette skrivebord understøttes ikke endnu")))
        << recording.errors.toStdString();
}

TEST_F(Cli, ExitsCleanlyWhenTheDisplayGoes) {
    session::writeSettings({});
    // A separate server, because killing the fixture's own would take the display from every later
    // test.
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("+extension"),
                  QStringLiteral("XInputExtension")});
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }));
    // With -displayfd 1 the server picks a free number and writes it to standard output once it is
    // ready. Waiting for a full line avoids reading half a number; "99\n" becomes ":99".
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());

    const QString runtime = makeRuntimeDirectory("lost");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess kvip;
    kvip.setProcessEnvironment(environment);
    kvip.start(session::kvipBinary(), {});
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/kvip-ai.socket")); }));

    // Killed only after start-up, so the test covers losing a working connection rather than
    // failing to open one.
    server.kill();
    server.waitForFinished();
    ASSERT_TRUE(kvip.waitForFinished(10000)) << "still running without its display";
    EXPECT_EQ(kvip.exitStatus(), QProcess::NormalExit) << "no crash, no core dump";
    // Any non-zero code will do here, and the next check asks only for some message, not its
    // wording.
    EXPECT_NE(kvip.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(kvip.readAllStandardError()).isEmpty());
    QDir(runtime).removeRecursively();
}

} // namespace kvip::e2e
