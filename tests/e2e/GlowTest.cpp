// The glow on a real X server: where it sits, that it never takes focus or clicks, and how soon
// it goes.

#include "Fixture.hpp"

#include <atomic>
#include <thread>

namespace kvip::e2e {

namespace {

// Four strokes at 10 per second, ending where they began: three counted reversals, too quick
// for a shake.
std::vector<Step> partialWave(std::mt19937& random) {
    WaveStyle style = humanShake(125);
    style.strokes = 4;
    style.minRate = style.maxRate = 10;
    style.maxDrift = 0;
    return wave(style, random);
}

// After `steps`, the pointer creeps back and forth by one point for `seconds`: each movement
// keeps the gesture's progress reported while the pointer is as good as still.
std::vector<Step> thenCreep(std::vector<Step> steps, double seconds) {
    const double start = steps.empty() ? 0 : steps.back().at;
    for (int i = 1; i * 0.04 <= seconds; ++i) {
        steps.push_back({start + i * 0.04, i % 2 ? 1 : -1, 0});
    }
    return steps;
}

} // namespace

using Glow = EndToEnd;

TEST_F(Glow, SitsByTheHotSpotNeverTakesFocusAndLetsClicksThrough) {
    const TestApp under = session::installTestApp(QStringLiteral("kvip-test-under"));
    const TestApp front = session::installTestApp(QStringLiteral("kvip-test-front"));
    session::writeSettings({}); // no actions: the glow alone
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    const auto underProcess = session::startTestApp(under);
    ASSERT_TRUE(waitUntilActive(underProcess->processId()));
    const auto frontProcess = session::startTestApp(front);
    ASSERT_TRUE(waitUntilActive(frontProcess->processId()));
    const auto underWindows = desktop::visibleWindowsOf(underProcess->processId());
    const auto frontWindows = desktop::visibleWindowsOf(frontProcess->processId());
    ASSERT_FALSE(underWindows.empty());
    ASSERT_FALSE(frontWindows.empty());
    // The front window goes to the far corner; the pointer works over the one under it.
    runCommand(QStringLiteral("xdotool"),
               {QStringLiteral("windowmove"), QStringLiteral("--sync"), frontWindows.front().id,
                QStringLiteral("1000"), QStringLiteral("600")});
    const Window target = underWindows.front();
    const int cx = target.x + target.width / 2, cy = target.y + target.height / 2;

    std::atomic<bool> done = false;
    const std::vector<Step> wave = partialWave(random);
    const double creepStart = wave.back().at;
    desktop::warpPointer(cx, cy);
    std::thread player([&] {
        input::play(thenCreep(wave, 0.7), {});
        done = true;
    });
    const auto started = std::chrono::steady_clock::now();
    int seen = 0, placed = 0;
    bool focusKept = true;
    std::vector<std::pair<double, double>> offsets;
    while (!done) {
        const bool creeping =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
            creepStart + 0.1;
        const auto glow = glowWindow(kvip.pid());
        if (creeping && glow) {
            const auto [px, py] = desktop::pointer();
            ++seen;
            const double dx = glow->x + glow->width / 2.0 - px;
            const double dy = glow->y + glow->height / 2.0 - py;
            offsets.emplace_back(dx, dy);
            if (std::abs(dx - 5) <= 2.5 && std::abs(dy - 6) <= 2.5) {
                ++placed;
            }
        }
        focusKept = focusKept && desktop::activeWindowPid() == frontProcess->processId();
    }
    player.join();
    const auto stopped = input::lastStepSent();
    ASSERT_TRUE(waitUntil([&] { return !glowWindow(kvip.pid()); }, 2000)) << "never hidden";
    const double goneAfter =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    RecordProperty("glowGoneAfterMs", int(goneAfter * 1000));

    ASSERT_GT(seen, 0) << "the glow never showed while the pointer crept";
    EXPECT_EQ(placed, seen) << "first offset " << offsets.front().first << ", "
                            << offsets.front().second;
    EXPECT_TRUE(focusKept) << "the glow took focus";
    // 0.12 s after the last report plus a tick, and the few milliseconds the query takes.
    EXPECT_LT(goneAfter, 0.2 + 0.05) << "gone after " << goneAfter << " s";

    // A click while the glow shows goes to the window under it, which then takes focus.
    desktop::warpPointer(cx, cy);
    bool glowAtClick = false;
    input::play(partialWave(random), [&] {
        glowAtClick = glowWindow(kvip.pid()).has_value();
        input::click(1);
    });
    EXPECT_TRUE(glowAtClick);
    EXPECT_TRUE(waitUntilActive(underProcess->processId()))
        << "the click did not reach the window under the glow";
}

} // namespace kvip::e2e
