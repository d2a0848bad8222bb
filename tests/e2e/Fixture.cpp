#include "Fixture.hpp"

#include <QThread>

namespace kvip::e2e {

namespace {

// No pointer acceleration, so that each stroke is exactly as long as the test made it.
class UnacceleratedPointer : public ::testing::Environment {
    void SetUp() override {
        runCommand(QStringLiteral("xset"),
                   {QStringLiteral("m"), QStringLiteral("1/1"), QStringLiteral("0")});
    }
};

::testing::Environment* const unacceleratedPointer =
    ::testing::AddGlobalTestEnvironment(new UnacceleratedPointer);

} // namespace

void EndToEnd::SetUp() {
    // Each test draws its own jitter, reproducibly: the seed is printed on failure.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::uint32_t seed = std::uint32_t(qHash(QString::fromUtf8(info->name())));
    random.seed(seed);
    RecordProperty("seed", int(seed));
}

void EndToEnd::shake(double sampleRate) {
    playFromCentre(wave(humanShake(sampleRate), random));
}

void EndToEnd::playFromCentre(const std::vector<Step>& steps) {
    desktop::warpPointer(screenCentreX, screenCentreY);
    input::play(steps);
}

void EndToEnd::settle(int ms) {
    waitUntil([] { return false; }, ms);
}

bool waitUntilActive(qint64 pid, int timeoutMs) {
    return waitUntil([pid] { return desktop::activeWindowPid() == pid; }, timeoutMs);
}

std::optional<Window> glowWindow(qint64 kvipPid) {
    for (const Window& window : desktop::visibleWindowsOf(kvipPid)) {
        if (window.width == 64 && window.height == 64) {
            return window;
        }
    }
    return std::nullopt;
}

} // namespace kvip::e2e
