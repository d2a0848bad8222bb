// Applications that share one program: terminals whose entries differ only in their arguments.
// A window of that program started by hand is neither of them.

#include "Fixture.hpp"

#include <signal.h>

namespace kvip::e2e {

namespace {

QString terminal(const QString& windowClass) {
    return QStringLiteral("xterm -class %1 -e sleep 600").arg(windowClass);
}

// A terminal started by hand, as a user would from a shell.
std::unique_ptr<QProcess> startTerminal(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("xterm"), arguments);
    process->waitForStarted();
    return process;
}

void bringForward(const QString& windowClass) {
    if (const auto window = desktop::windowWithClass(windowClass)) {
        desktop::activate(*window);
    }
}

} // namespace

using SharedProgram = EndToEnd;

TEST_F(SharedProgram, AnotherWindowOfTheProgramIsNeitherRaisedNorIgnored) {
    session::installEntry(QStringLiteral("kvip-term-a"), terminal(QStringLiteral("AppA")));
    session::installEntry(QStringLiteral("kvip-term-b"), terminal(QStringLiteral("AppB")));
    session::installEntry(QStringLiteral("kvip-term-quiet"), terminal(QStringLiteral("Quiet")));
    session::writeSettings(
        Settings::withActions({{"none", {}, "kvip-term-a"}, {"option", {}, "kvip-term-b"}})
            .ignoring({"kvip-term-quiet"}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    shake(125);
    ASSERT_TRUE(waitUntil([] {
        return desktop::pidOfWindowWithClass(QStringLiteral("AppA")).has_value();
    })) << "A was not started";
    const qint64 appA = *desktop::pidOfWindowWithClass(QStringLiteral("AppA"));
    EXPECT_TRUE(waitUntilActive(appA));

    const auto other = startTerminal({QStringLiteral("-class"), QStringLiteral("Other")});
    ASSERT_TRUE(waitUntilActive(other->processId())) << "the hand-started terminal in front";
    shake(1000);
    EXPECT_TRUE(waitUntilActive(appA)) << "A's own window was not brought forward";

    settle(1100); // past the cooldown, so the next shake counts on its own
    bringForward(QStringLiteral("Other"));
    ASSERT_TRUE(waitUntilActive(other->processId()));
    {
        input::Held alt({QStringLiteral("Alt_L")});
        shake(125);
    }
    ASSERT_TRUE(waitUntil([] {
        return desktop::pidOfWindowWithClass(QStringLiteral("AppB")).has_value();
    })) << "⌥: B was taken to be running";
    EXPECT_TRUE(waitUntilActive(*desktop::pidOfWindowWithClass(QStringLiteral("AppB"))));

    // The ignored entry's own window stops a shake; the terminal started by hand does not.
    const auto quiet = startTerminal(terminal(QStringLiteral("Quiet")).split(' ').mid(1));
    ASSERT_TRUE(waitUntilActive(quiet->processId()));
    shake(125);
    settle();
    EXPECT_EQ(desktop::activeWindowPid(), quiet->processId()) << "a shake over Quiet ran A";
    bringForward(QStringLiteral("Other"));
    ASSERT_TRUE(waitUntilActive(other->processId()));
    shake(1000);
    EXPECT_TRUE(waitUntilActive(appA)) << "a shake over another terminal was ignored";

    for (const auto& process : {other.get(), quiet.get()}) {
        process->kill();
        process->waitForFinished();
    }
    for (const QString& windowClass : {QStringLiteral("AppA"), QStringLiteral("AppB")}) {
        if (const auto pid = desktop::pidOfWindowWithClass(windowClass)) {
            ::kill(pid_t(*pid), SIGTERM);
        }
    }
}

} // namespace kvip::e2e
