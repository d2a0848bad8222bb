#pragma once

#include "GlowWindow.hpp"
#include "kvip/platform/Geometry.hpp"

#include <QPoint>
#include <QVariantAnimation>

namespace kvip {

// The glow window with its breath: the slow opacity animation runs while the glow shows, and the
// halo rests at its plain opacity otherwise. How the window is placed and shown is the backend's.
class BreathingGlowWindow {
public:
    explicit BreathingGlowWindow(const QColor& color);

    GlowWindow& window() { return window_; }
    // Starts the breath, or leaves the halo at rest when `breathing` is false (reduced motion).
    void breathe(bool breathing);
    // Stops the breath and hides the window.
    void rest();
    bool breathing() const { return breath_.state() == QAbstractAnimation::Running; }

    // The window's top-left for the pointer at `pointer`: the halo's centre over the body of the
    // arrow.
    static QPoint originFor(Point pointer);

private:
    GlowWindow window_;
    QVariantAnimation breath_;
};

} // namespace kvip
