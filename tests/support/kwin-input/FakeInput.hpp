#pragma once

// Synthetic pointer and keyboard input for KWin under Wayland, through the compositor's
// org_kde_kwin_fake_input: the events go through KWin's own input path, as a real device's
// would. Keys and buttons are evdev codes (linux/input-event-codes.h). Each object keeps a
// Wayland connection of its own for its life.

#include "Gesture.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvip::testing {

class FakeInput {
public:
    // A connection to $WAYLAND_DISPLAY with the interface bound; nullptr with the reason in
    // `error` when there is no compositor or it does not offer the interface to this program.
    static std::unique_ptr<FakeInput> open(std::string* error = nullptr);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // Each call is sent at once; KWin handles them in order.
    void moveTo(double x, double y);
    void moveRelative(double dx, double dy);
    void buttonDown(std::uint32_t button);
    void buttonUp(std::uint32_t button);
    void click(std::uint32_t button);
    void keyDown(std::uint32_t key);
    void keyUp(std::uint32_t key);
    // A press and a release, as a lock key is toggled.
    void tap(std::uint32_t key);

    // Plays the steps at their due times (absolute deadlines, so late steps do not shift the
    // ones after) and returns when each was sent, in nanoseconds on CLOCK_MONOTONIC.
    std::vector<std::int64_t> play(const std::vector<e2e::Step>& steps);

    // Returns once KWin has handled everything sent so far (a round trip).
    bool sync();

    struct Connection;

private:
    explicit FakeInput(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

// Holds keys down for the life of the object (released in reverse order).
class HeldKeys {
public:
    HeldKeys(FakeInput& input, std::vector<std::uint32_t> keys);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    FakeInput& input_;
    std::vector<std::uint32_t> keys_;
};

} // namespace kvip::testing
