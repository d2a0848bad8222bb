#pragma once

#include "Desktop.hpp"
#include "Gesture.hpp"
#include "Input.hpp"
#include "Session.hpp"

#include <gtest/gtest.h>
#include <random>

namespace kvip::e2e {

// Long enough for a shake that was going to open something to have done so.
constexpr int settleMs = 1500;
constexpr int screenCentreX = 640, screenCentreY = 400;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override;

    // A human-like shake from the screen centre.
    void shake(double sampleRate = 125);
    void playFromCentre(const std::vector<Step>& steps);
    // The pointer waits still; returns after `ms` with the event loop served.
    static void settle(int ms = settleMs);

    std::mt19937 random;
};

// Waits for the application's window to be the active one.
bool waitUntilActive(qint64 pid, int timeoutMs = 30000);
// The visible 64 × 64 window of the glow, if shown.
std::optional<Window> glowWindow(qint64 kvipPid);

} // namespace kvip::e2e
