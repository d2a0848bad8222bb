#pragma once

#include "kvip/platform/GlowBreath.hpp"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace kvip {

// The small window that carries the halo: never focused, never hit by the pointer, above
// everything. With a compositor its background is truly transparent; without one the window
// has no alpha channel, so it is cut to the halo's disc and the halo is painted on an opaque
// base that keeps it readable.
class GlowWindow : public QWidget {
public:
    static constexpr int size = 64;

    explicit GlowWindow(const QColor& color);

    bool composited() const { return composited_; }
    // Takes effect while the window is hidden; a change recreates the native window, since
    // whether it has an alpha channel is fixed when the native window is made.
    void setComposited(bool composited);
    void setColor(const QColor& color);
    qreal haloOpacity() const { return opacity_; }
    void setHaloOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderHalo();

    bool composited_ = false;
    QColor color_;
    QPixmap halo_; // rendered once per colour and mode; every paint only draws it
    qreal opacity_ = glowBreath::restingOpacity;
};

} // namespace kvip
