#pragma once

#include "kvip/platform/Geometry.hpp"
#include "kvip/platform/GlowOverlay.hpp"

#include <QPointer>
#include <memory>

class QScreen;

namespace kvip {
class BreathingGlowWindow;
}

namespace kvip::kwin {

// The glow as the program's own layer-shell surface in KWin's overlay layer: it takes neither
// input nor the keyboard and reserves no space. A Wayland client cannot place a window itself,
// so the surface is anchored to the top-left of its output and moved by its margins; a surface
// belongs to one output, so it is made anew on the output the pointer has crossed to.
class LayerGlowOverlay : public GlowOverlay {
public:
    LayerGlowOverlay();
    ~LayerGlowOverlay() override;
    LayerGlowOverlay(const LayerGlowOverlay&) = delete;
    LayerGlowOverlay& operator=(const LayerGlowOverlay&) = delete;

    void setColor(const QColor& color) override;
    void show(bool breathing) override;
    void hide() override;
    // The pointer's global logical position; kept while the glow is hidden for its next showing.
    void moveTo(Point global);

private:
    void makeWindow();
    void place();

    QColor color_;
    Point pointer_{};
    bool shown_ = false;
    QPointer<QScreen> screen_; // the output the surface was made on
    std::unique_ptr<BreathingGlowWindow> glow_;
};

} // namespace kvip::kwin
