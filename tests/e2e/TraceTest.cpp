// Live trace recording: what the recorder wrote replays to the shakes the running program saw.

#include "Fixture.hpp"

#include <QFile>

namespace kvip::e2e {

using Trace = EndToEnd;

// Runs the program and a separate recorder side by side on the same gestures, then compares the
// replayed count with the apps that the program opened.
TEST_F(Trace, RecordedGesturesReplayToTheShakesTheProgramSaw) {
    const TestApp plain = session::installTestApp(QStringLiteral("kvip-test-plain"));
    const TestApp option = session::installTestApp(QStringLiteral("kvip-test-option"));
    session::writeSettings(Settings::withActions(
        {{"none", {}, plain.id.toStdString()}, {"option", {}, option.id.toStdString()}}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    const QString tracePath = desktop::outputDirectory() + QStringLiteral("/recorded.csv");
    QProcess recorder;
    // Keeps stderr apart from stdout, so the line awaited below can only come from stderr.
    recorder.setProcessChannelMode(QProcess::SeparateChannels);
    recorder.start(session::kvipBinary(), {QStringLiteral("--record-trace"), tracePath});
    ASSERT_TRUE(recorder.waitForStarted());
    // The recorder says on stderr once it listens.
    recorder.setReadChannel(QProcess::StandardError);
    // Gestures made before this line arrives could be missing from the trace.
    ASSERT_TRUE(waitUntil([&] { return recorder.canReadLine(); })) << "the recorder never started";

    shake(1000);
    // A slow wave between the two shakes, which must not count as one.
    playFromCentre(wave(slowWaving(), random));
    {
        input::Held alt({QStringLiteral("Alt_L")});
        shake(125);
    }
    // One process of each app shows that both shakes were seen, before the recorder is stopped.
    ASSERT_TRUE(waitUntil([&] { return plain.pids().size() == 1 && option.pids().size() == 1; }))
        << "the running program did not see both shakes";

    // Ctrl+C in a terminal.
    runCommand(QStringLiteral("kill"),
               {QStringLiteral("-INT"), QString::number(recorder.processId())});
    ASSERT_TRUE(recorder.waitForFinished(10000));
    // The interrupt must end the recorder through an ordinary exit with code 0, not kill it as an
    // unhandled signal would.
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);

    QFile trace(tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_EQ(trace.readLine(), "time,x,y,event\n");

    const CommandResult replay = runCommand(session::replayBinary(), {tracePath});
    ASSERT_TRUE(replay.ok()) << replay.output.toStdString();
    // The plain shake and the Alt shake make 2; a wave taken for a shake would make 3.
    EXPECT_TRUE(replay.output.endsWith(QLatin1String("shakes: 2"))) << replay.output.toStdString();
}

} // namespace kvip::e2e
