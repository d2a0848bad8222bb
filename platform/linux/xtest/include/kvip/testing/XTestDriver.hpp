#pragma once

// Synthetic pointer and keyboard input through the X server's XTEST extension. Unlike a
// pointer warp, XTEST input goes through the server's input path: it produces raw events,
// pointer acceleration included, like a real device.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kvip::testing {

struct PointerPosition {
    int x = 0;
    int y = 0;
    bool operator==(const PointerPosition&) const = default;
};

class XTestDriver {
public:
    // A driver on its own connection (nullptr display = $DISPLAY); nullptr when there is no
    // X server or it lacks XTEST.
    static std::unique_ptr<XTestDriver> open(const char* display = nullptr);
    ~XTestDriver();
    XTestDriver(const XTestDriver&) = delete;
    XTestDriver& operator=(const XTestDriver&) = delete;

    // Each call sends at once (the request is flushed).
    void moveRelative(int dx, int dy);
    void moveTo(int x, int y); // an absolute XTEST motion, not a warp
    void buttonDown(int button);
    void buttonUp(int button);
    void click(int button);
    // By keysym name ("m", "Alt_L", "Super_L"); false when no key of the current keymap types it.
    bool keyDown(std::string_view keysymName);
    bool keyUp(std::string_view keysymName);
    void keyDownCode(int xKeycode);
    void keyUpCode(int xKeycode);

    // One relative move `delay` after the previous one (the first `delay` after the call).
    struct Step {
        int dx = 0;
        int dy = 0;
        std::chrono::nanoseconds delay{0};
    };
    // Sends the moves at absolute deadlines (late steps do not shift the ones after) and
    // returns when each was sent, in nanoseconds on CLOCK_MONOTONIC.
    std::vector<std::int64_t> gesture(const std::vector<Step>& steps);

    // Waits until the server has handled everything sent so far.
    void sync();
    PointerPosition pointerPosition();
    PointerPosition screenSize() const;

    struct Connection;

private:
    explicit XTestDriver(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace kvip::testing
