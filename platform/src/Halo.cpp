#include "kvip/platform/Halo.hpp"

#include <QPainter>
#include <QRadialGradient>

namespace kvip {

namespace {
// The halo's colour stops at 0, 0.5 and 1 of its radius. On an opaque base the translucent
// stops would be a faint smudge, so the disc version uses stronger ones.
constexpr float translucentStops[] = {0.3f, 0.1f, 0.0f};
constexpr float opaqueStops[] = {0.9f, 0.45f, 0.1f};
} // namespace

QPixmap haloPixmap(const QColor& color, bool translucent, qreal pixelRatio) {
    QPixmap halo(QSize(haloSize, haloSize) * pixelRatio);
    halo.setDevicePixelRatio(pixelRatio);
    halo.fill(Qt::transparent);
    const auto& stops = translucent ? translucentStops : opaqueStops;
    QRadialGradient gradient(QPointF(haloSize / 2.0, haloSize / 2.0), haloSize / 2.0);
    for (int i = 0; i < 3; ++i) {
        QColor stop = color;
        stop.setAlphaF(stops[i]);
        gradient.setColorAt(i * 0.5, stop);
    }
    QPainter painter(&halo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, haloSize, haloSize));
    return halo;
}

QImage overlayHaloImage(const QColor& color, qreal pixelRatio) {
    QImage image(QSize(overlaySize, overlaySize) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double origin = overlaySize / 2.0 - haloSize / 2.0;
    painter.drawPixmap(QPointF(origin + haloCentreRight, origin + haloCentreBelow),
                       haloPixmap(color, true, pixelRatio));
    return image;
}

} // namespace kvip
