/*
 * Paints a round halo in a small frameless window that takes neither focus nor input. The halo is
 * rendered once into a pixmap, again when colour or compositing mode changes, and paintEvent()
 * only draws that pixmap at the current opacity. With compositing the window is translucent;
 * without it, it is opaque and cut to a disc by a mask.
 */
#include "glow/GlowWindow.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>

namespace kvip {

namespace {
constexpr int haloOrigin = (GlowWindow::size - GlowWindow::haloSize) / 2;

// The halo's colour stops at 0, 0.5 and 1 of its radius. On an opaque base the translucent
// stops would be a faint smudge, so the disc version uses stronger ones.
constexpr float translucentStops[] = {0.3f, 0.1f, 0.0f};
constexpr float opaqueStops[] = {0.9f, 0.45f, 0.1f};
} // namespace

GlowWindow::GlowWindow(const QColor& color)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      color_(color) {
    setWindowTitle(QStringLiteral("Kvip AI markør-glow"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    // The halo is still null here, so this call passes the early return in setComposited() and
    // sets up mask and pixmap.
    setComposited(false);
}

void GlowWindow::setComposited(bool composited) {
    if (composited == composited_ && !halo_.isNull())
        return;
    // A native window gets its alpha channel, or none, when it is created, so an existing one must
    // go before the translucency attribute changes.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    composited_ = composited;
    setAttribute(Qt::WA_TranslucentBackground, composited);
    if (composited)
        clearMask();
    else
        setMask(QRegion(haloOrigin, haloOrigin, haloSize, haloSize, QRegion::Ellipse));
    renderHalo();
}

void GlowWindow::setColor(const QColor& color) {
    color_ = color;
    renderHalo();
}

void GlowWindow::setHaloOpacity(qreal opacity) {
    opacity_ = opacity;
    update();
}

void GlowWindow::renderHalo() {
    const qreal ratio = qApp->devicePixelRatio();
    // Sized in device pixels to stay sharp: at ratio 2 the pixmap has twice haloSize pixels per
    // side, while the painting below still uses points.
    halo_ = QPixmap(QSize(haloSize, haloSize) * ratio);
    halo_.setDevicePixelRatio(ratio);
    halo_.fill(Qt::transparent);
    const auto& stops = composited_ ? translucentStops : opaqueStops;
    QRadialGradient gradient(QPointF(haloSize / 2.0, haloSize / 2.0), haloSize / 2.0);
    for (int i = 0; i < 3; ++i) {
        QColor stop = color_;
        stop.setAlphaF(stops[i]);
        gradient.setColorAt(i * 0.5, stop);
    }
    QPainter painter(&halo_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, haloSize, haloSize));
    painter.end();
    update();
}

void GlowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!composited_)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    // Set after the base is filled, so the opacity fades the halo but not the opaque background.
    painter.setOpacity(opacity_);
    painter.drawPixmap(haloOrigin, haloOrigin, halo_);
}

} // namespace kvip
