/*
 * Drives the opacity of a glow window with an endlessly looping animation, and computes where the
 * window goes for a given pointer position.
 */
#include "BreathingGlowWindow.hpp"

#include "kvip/platform/GlowBreath.hpp"
#include "kvip/platform/Halo.hpp"

#include <cmath>

namespace kvip {

BreathingGlowWindow::BreathingGlowWindow(const QColor& color) : window_(color) {
    breath_.setStartValue(glowBreath::lowOpacity);
    // Low at both ends and high halfway, so each loop joins the next without a jump.
    breath_.setKeyValueAt(0.5, glowBreath::highOpacity);
    breath_.setEndValue(glowBreath::lowOpacity);
    breath_.setDuration(2 * glowBreath::halfPeriodMs);
    breath_.setLoopCount(-1);
    QObject::connect(&breath_, &QVariantAnimation::valueChanged, &window_,
                     [this](const QVariant& value) { window_.setHaloOpacity(value.toReal()); });
}

void BreathingGlowWindow::breathe(bool breathing) {
    if (breathing)
        breath_.start();
}

void BreathingGlowWindow::rest() {
    // Stopped first, so that no further animation value overwrites the resting opacity.
    breath_.stop();
    window_.setHaloOpacity(glowBreath::restingOpacity);
    window_.hide();
}

QPoint BreathingGlowWindow::originFor(Point pointer) {
    // With a size of 64 this is 32, the distance from the window's corner to its centre.
    const int half = GlowWindow::size / 2;
    return {static_cast<int>(std::lround(pointer.x + haloCentreRight - half)),
            static_cast<int>(std::lround(pointer.y + haloCentreBelow - half))};
}

} // namespace kvip
