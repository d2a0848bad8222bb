#pragma once

#include <QImage>

namespace kvip {

// A halo that the compositor itself draws over everything and keeps on the pointer, for
// desktops where a program cannot place a window of its own (GNOME on Wayland). It never takes
// input. The program still decides when it shows, how it looks and whether it breathes.
class GlowOverlay {
public:
    virtual ~GlowOverlay() = default;
    // The image, drawn centred on the pointer's hot spot at `diameter` points across; kept for
    // every later showing.
    virtual void setImage(const QImage& image, int diameter) = 0;
    // `breathing`: the slow opacity animation (off under reduced motion).
    virtual void show(bool breathing) = 0;
    virtual void hide() = 0;
};

} // namespace kvip
