#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace kvip {

// The glow's halo: a radial gradient in the glow colour, `haloSize` points across, drawn once
// per colour and mode. Translucent where a compositor blends it with what lies below; with
// strong stops for the opaque base a window without alpha channel needs.
inline constexpr int haloSize = 40;
QPixmap haloPixmap(const QColor& color, bool translucent, qreal pixelRatio);

// The halo's centre sits this far right of and below the pointer's hot spot, over the body of
// the arrow rather than its tip.
inline constexpr int haloCentreRight = 5;
inline constexpr int haloCentreBelow = 6;

// The halo for a compositor that draws it centred on the pointer's hot spot (GNOME Shell): the
// translucent halo in a square of overlaySize points, placed so that its centre lies
// haloCentreRight and haloCentreBelow from the square's centre.
inline constexpr int overlaySize = 52;
QImage overlayHaloImage(const QColor& color, qreal pixelRatio);

} // namespace kvip
