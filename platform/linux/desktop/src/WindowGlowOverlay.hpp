#pragma once

#include "BreathingGlowWindow.hpp"
#include "kvip/platform/Compositor.hpp"
#include "kvip/platform/Geometry.hpp"
#include "kvip/platform/GlowOverlay.hpp"

#include <QTimer>
#include <functional>
#include <memory>

namespace kvip {

// The glow as a small window of the program's own, moved onto the pointer about 60 times a
// second while it shows (X11, where a program places its windows itself). The window is made
// at the first showing and kept; whether it is composited is decided at each showing, so a
// compositor started later is used.
class WindowGlowOverlay : public GlowOverlay {
public:
    // `pointerLocation` answers where the pointer is now, in global points.
    WindowGlowOverlay(const Compositor& compositor, std::function<Point()> pointerLocation);
    ~WindowGlowOverlay() override;
    WindowGlowOverlay(const WindowGlowOverlay&) = delete;
    WindowGlowOverlay& operator=(const WindowGlowOverlay&) = delete;

    void setColor(const QColor& color) override;
    void show(bool breathing) override;
    void hide() override;

    // For tests: the window (none before the first showing) and whether it breathes.
    QWidget* window() const { return glow_ ? &glow_->window() : nullptr; }
    bool breathing() const;

private:
    void makeWindow();
    void follow();

    const Compositor& compositor_;
    std::function<Point()> pointerLocation_;
    QColor color_;
    std::unique_ptr<BreathingGlowWindow> glow_; // made at the first showing
    QTimer followTimer_;                        // runs exactly while the glow shows
};

} // namespace kvip
