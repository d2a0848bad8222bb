#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace kvip {

// The halo: a radial gradient in the glow colour, `haloSize` points across, drawn once per
// colour and mode. Translucent where a compositor blends it with what lies below; with strong
// stops for the opaque base a window without alpha channel needs.
inline constexpr int haloSize = 40;
QPixmap haloPixmap(const QColor& color, bool translucent, qreal pixelRatio);

// The halo for a compositor that draws it centred on the pointer's hot spot (GNOME Shell): the
// translucent halo in a square of overlaySize points, placed so that its centre lies where the
// glow window puts it, 5 points right of and 6 below the hot spot.
inline constexpr int overlaySize = 52;
QImage overlayHaloImage(const QColor& color, qreal pixelRatio);

} // namespace kvip
