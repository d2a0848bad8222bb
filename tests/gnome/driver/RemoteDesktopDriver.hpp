#pragma once

// Synthetic pointer and keyboard input for a GNOME Shell under Wayland, through mutter's
// org.gnome.Mutter.RemoteDesktop interface on the session bus. The input goes through the
// compositor's own input path, as a real device's would. A remote-desktop session lives only
// as long as the bus connection that made it, so the driver keeps one connection for its life.

#include "Gesture.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvip::testing {

class RemoteDesktopDriver {
public:
    // A started session on the session bus ($DBUS_SESSION_BUS_ADDRESS); nullptr with the
    // reason in `error` when there is no bus or no shell that offers remote desktop.
    static std::unique_ptr<RemoteDesktopDriver> open(std::string* error = nullptr);
    ~RemoteDesktopDriver();
    RemoteDesktopDriver(const RemoteDesktopDriver&) = delete;
    RemoteDesktopDriver& operator=(const RemoteDesktopDriver&) = delete;

    // Each call is sent at once; the shell handles them in order.
    void moveRelative(double dx, double dy);
    // Pushes the pointer into the top-left corner (motion clamps at the screen's edges), then
    // moves it to (x, y).
    void moveTo(int x, int y);
    // Buttons 1 (left), 2 (middle), 3 (right).
    void buttonDown(int button);
    void buttonUp(int button);
    void click(int button);
    // By keysym name ("Alt_L", "m"); false for a name that is no keysym.
    bool keyDown(std::string_view keysymName);
    bool keyUp(std::string_view keysymName);

    // Plays the steps at their due times (absolute deadlines, so late steps do not shift the
    // ones after) and returns when each was sent, in nanoseconds on CLOCK_MONOTONIC.
    std::vector<std::int64_t> play(const std::vector<e2e::Step>& steps);

    // Waits until the compositor has taken everything sent so far (its input thread may still
    // be turning it into events).
    void sync();

    struct Session;

private:
    explicit RemoteDesktopDriver(std::unique_ptr<Session> session);
    std::unique_ptr<Session> session_;
};

// Holds keys down for the life of the object (released in reverse order).
class HeldKeys {
public:
    HeldKeys(RemoteDesktopDriver& driver, std::vector<std::string> keysymNames);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    RemoteDesktopDriver& driver_;
    std::vector<std::string> keys_;
};

} // namespace kvip::testing
