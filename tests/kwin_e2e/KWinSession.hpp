#pragma once

// What the end-to-end tests on a headless KWin under Wayland share: the real kvip-ai as a
// Wayland client, KWin's view of the windows (through test-only scripts), and gestures through
// KWin's fake input, which the fixture grants to this test program.

#include "FakeInput.hpp"
#include "KWinWindows.hpp"
#include "Session.hpp"

#include <QRect>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kvip::e2e::kwin {

using kvip::testing::FakeInput;
using kvip::testing::kwinOverlayLayer;
using kvip::testing::KWinScripting;
using kvip::testing::KWinWindow;

// Long upper bounds: a loaded 2-core machine under ASan runs KWin and the program slowly.
constexpr int patienceMs = 60000;
constexpr int settleMs = 3000;
constexpr int centreX = 640, centreY = 400;
// evdev codes (linux/input-event-codes.h).
constexpr std::uint32_t leftAltKey = 56, leftButton = 0x110;

// The fixture's test applications (foot terminals with app ids of their own).
inline const std::string alphaID = "dk.kvip.test.Alpha";
inline const std::string betaID = "dk.kvip.test.Beta";
inline const std::string gammaID = "dk.kvip.test.Gamma";

class OnKWin : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The app id of the active window; "" for none, nullopt when KWin did not answer.
    std::optional<std::string> activeApp();
    bool waitUntilActive(const std::string& appID);
    // The process of the active window, or 0.
    int activePid();
    std::vector<KWinWindow> windows();
    // The processes of this app's windows, one entry per window.
    std::vector<int> windowProcesses(const std::string& appID);
    std::optional<QPoint> pointer();

    // A human shake from the screen centre, with these keys held.
    void shake(const std::vector<std::uint32_t>& held = {});
    // Shakes until the app is active: a KWin starved of CPU (two cores, sanitizers) may take the
    // motion so late that it reads a wave as a smaller one, so a wave after which nothing came
    // forward is made again, three waves at most.
    bool shakeUntilActive(const std::string& appID, const std::vector<std::uint32_t>& held = {});
    // Long enough for a shake that was going to open something to do so.
    void settle(int ms = settleMs);
    // Restarts KWin as a user does (kwin_wayland --replace): true once another connection owns
    // org.kde.KWin and the compositor takes input again.
    bool restartKWin();

    // Starts an app of the fixture directly (not through kvip-ai) and brings its window to the
    // front through KWin (it has no activation token to take the focus with).
    bool startInFront(const std::string& appID);
    // Runs `statement` in KWin with `w` the app's first window; false when it has none.
    bool onWindowOf(const std::string& appID, const std::string& statement);
    bool bringToFront(const std::string& appID);
    // Ends every window's process of these apps.
    void endApps(const std::vector<std::string>& appIDs);

    KWinScripting kwin;
    std::unique_ptr<FakeInput> input;
    std::mt19937 random;
};

} // namespace kvip::e2e::kwin
