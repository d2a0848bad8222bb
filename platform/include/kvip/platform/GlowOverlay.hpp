#pragma once

#include <QColor>

namespace kvip {

// The halo that follows the pointer while it waves, wherever the desktop lets it be drawn: a
// small window of the program's own kept on the pointer (X11), or an actor the compositor itself
// draws over everything and keeps there (GNOME Shell). It never takes input or focus. The
// program decides when it shows, its colour and whether it breathes; its look is the one halo
// of Halo.hpp.
class GlowOverlay {
public:
    virtual ~GlowOverlay() = default;
    // The colour of this and every later showing; a halo on screen changes at once, without a
    // fade.
    virtual void setColor(const QColor& color) = 0;
    // Shows the halo on the pointer until hide(). `breathing`: the slow opacity animation (off
    // under reduced motion).
    virtual void show(bool breathing) = 0;
    virtual void hide() = 0;
};

} // namespace kvip
