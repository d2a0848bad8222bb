#pragma once

#include <cstdint>

struct wl_display;
struct org_kde_kwin_fake_input;

namespace kvip::testing {

// Input injected into KWin through org_kde_kwin_fake_input, on a Wayland connection of its own.
// Each call returns once KWin has handled it.
class FakeInput {
public:
    FakeInput();
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // KWin offered the interface (the binary's desktop entry grants it).
    bool available() const { return input_ != nullptr; }
    // Linux input (evdev) codes.
    void key(std::uint32_t code, bool pressed);
    void tap(std::uint32_t code);
    void moveTo(double x, double y);
    void click(std::uint32_t button);

private:
    void sync();

    wl_display* display_;
    org_kde_kwin_fake_input* input_ = nullptr;
};

} // namespace kvip::testing
