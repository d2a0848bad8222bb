/*
 * Paints a halo, rendered beforehand into a pixmap, in a frameless window that takes no input.
 * Colour and compositing mode determine the pixmap, so changing either renders it again; opacity
 * is applied while painting and needs only a repaint.
 */
#include "GlowWindow.hpp"

#include "kvip/platform/Halo.hpp"

#include <QGuiApplication>
#include <QPainter>

namespace kvip {

namespace {
constexpr int haloOrigin = (GlowWindow::size - haloSize) / 2;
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
    // Gets past the early return although the mode is already false, because halo_ is still null;
    // this sets the first mask and pixmap.
    setComposited(false);
}

void GlowWindow::setComposited(bool composited) {
    if (composited == composited_ && !halo_.isNull())
        return;
    // Dropping the native window lets the next showing create one with the new translucency.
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
    halo_ = haloPixmap(color_, composited_, qApp->devicePixelRatio());
    update();
}

void GlowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Filled before the opacity is set, so the base stays opaque while only the halo fades.
    if (!composited_)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setOpacity(opacity_);
    painter.drawPixmap(haloOrigin, haloOrigin, halo_);
}

} // namespace kvip
