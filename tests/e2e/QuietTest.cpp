// Shakes that must open nothing: an ignored app in front, the detector off, and movement that
// is no shake at all.

#include "Fixture.hpp"
#include "Tray.hpp"

#include <atomic>
#include <thread>

namespace kvip::e2e {

using Quiet = EndToEnd;

TEST_F(Quiet, IgnoredAppInFrontOpensNothingAndShowsNoGlow) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-test-none"));
    const TestApp game = session::installTestApp(QStringLiteral("kvip-test-game"));
    // The action gives a shake something to open, so the empty pid list below says something about
    // the ignored app in front.
    session::writeSettings(Settings::withActions({{"none", {}, app.id.toStdString()}})
                               .ignoring({game.id.toStdString()}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    const auto gameProcess = session::startTestApp(game);
    ASSERT_TRUE(waitUntilActive(gameProcess->processId()));

    // Set before the thread starts, so the polling loop cannot end before the gesture has begun.
    std::atomic<bool> waving = true;
    desktop::warpPointer(screenCentreX, screenCentreY);
    // play() blocks until the last step is sent, so it gets its own thread while this one watches
    // for the glow. The generator belongs to that thread until the join.
    std::thread wave([&] {
        input::play(kvip::e2e::wave(humanShake(125), random));
        waving = false;
    });
    bool glowSeen = false;
    while (waving) {
        glowSeen = glowSeen || glowWindow(kvip.pid()).has_value();
    }
    wave.join();
    // An application takes time to start, so the pid file is read only after the wait.
    settle();
    EXPECT_FALSE(glowSeen);
    EXPECT_TRUE(app.pids().isEmpty());
    EXPECT_EQ(desktop::activeWindowPid(), gameProcess->processId());
}

// One copy runs through both halves, so the second shake shows that the switch works without a
// restart.
TEST_F(Quiet, DetectorOffOpensNothingUntilTheTraySwitchTurnsItOn) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-test-none"));
    session::writeSettings(
        Settings::withActions({{"none", {}, app.id.toStdString()}}).detectorOff());
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    shake(125);
    settle();
    EXPECT_TRUE(app.pids().isEmpty()) << "the detector is off in the settings file";

    ASSERT_TRUE(tray::toggleDetector(kvip.pid()));
    // The next shake waits until the switch has reached the file; an earlier one could still meet
    // a detector that is off.
    ASSERT_TRUE(waitUntil([] {
        return session::readSettings()["values"]["enabled"] == nlohmann::json{{"bool", true}};
    })) << "the switch did not reach the settings file";

    shake(1000);
    EXPECT_TRUE(waitUntil([&] { return app.pids().size() == 1; }))
        << "switched on again without a restart";
}

TEST_F(Quiet, MovementThatIsNoShakeOpensNothing) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-test-none"));
    session::writeSettings(Settings::withActions({{"none", {}, app.id.toStdString()}}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    WaveStyle shortAt1kHz = shortStrokes();
    shortAt1kHz.sampleRate = 1000;
    // The cases draw from one generator in list order, so a new wave in the middle changes the
    // random gestures after it.
    const Case cases[] = {
        {"slow waving: 200 pt at 3 strokes/s", wave(slowWaving(), random)},
        {"short strokes: 60 pt", wave(shortStrokes(), random)},
        {"short strokes at 1 kHz", wave(shortAt1kHz, random)},
        {"vertical shaking", wave(verticalShaking(), random)},
        {"ordinary travel", travel(420, -260, 0.35, 125)},
    };
    // The pid file is not cleared between cases: once one of them opens the application, the later
    // ones fail too, so the first name reported is the one to look at.
    for (const Case& c : cases) {
        playFromCentre(c.steps);
        settle();
        EXPECT_TRUE(app.pids().isEmpty()) << c.name;
    }
}

} // namespace kvip::e2e
