#pragma once

// What the end-to-end tests on GNOME Shell under Wayland share: the real kvip-ai as a Wayland
// client, the shell's view of it (through the test-only Eval), and gestures through mutter's
// remote-desktop input.

#include "RemoteDesktopDriver.hpp"
#include "Session.hpp"
#include "ShellBus.hpp"

#include <QImage>
#include <QString>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace kvip::e2e::gnome {

using kvip::gnome::testing::ShellBus;
using kvip::testing::RemoteDesktopDriver;

// Long upper bounds: a loaded 2-core machine under ASan runs the shell and the program slowly.
constexpr std::chrono::seconds patience{60};
constexpr int settleMs = 3000;
constexpr int centreX = 640, centreY = 400;

class OnGnome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The desktop-file ID (with ".desktop") of the application whose window has the focus.
    std::string focusedApp();
    bool waitUntilFocused(const std::string& desktopID);
    // The process of the window that has the focus, or 0.
    int focusedPid();
    // The panel menu's labels, or none while the panel button is not there.
    std::optional<QStringList> panelMenu();
    // Chooses the panel menu's row with this label, as a click does.
    bool choosePanelRow(const QString& label);
    QStringList windowTitles();
    // The processes of the windows the shell counts as this application's (desktop-file ID with
    // ".desktop"), one entry per window.
    std::vector<int> windowProcesses(const std::string& desktopID);

    // A human shake from the screen centre, with these keys held (keysym names).
    void shake(const std::vector<std::string>& held = {});
    // Shakes until the application is focused. A shell starved of CPU (two cores, sanitizers)
    // may handle the injected motion so late that it reads a wave as a smaller one, so a wave
    // after which nothing came forward is made again, three waves at most.
    bool shakeUntilFocused(const std::string& desktopID, const std::vector<std::string>& held = {});
    // Serves nothing for `ms`: long enough for a shake that was going to open something to do so.
    void settle(int ms = settleMs);
    // Switches the extension off or on, as the lock screen or the Extensions program does.
    static bool setExtensionEnabled(bool on);

    ShellBus bus;
    std::unique_ptr<RemoteDesktopDriver> input;
    std::mt19937 random;
};

// Ends the processes the shell started for a test (by their PIDs).
void endProcesses(const std::vector<int>& pids);

} // namespace kvip::e2e::gnome
