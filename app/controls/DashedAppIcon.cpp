/*
 * Supplies an icon that is drawn on demand instead of loaded from an image. Direct painting and
 * pixmap requests share paint, so both give the same shape at any size.
 */
#include "controls/DashedAppIcon.hpp"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace kvip {

namespace {

// Paints at whatever size is asked, in the text colour of the palette current at that moment,
// so the icon suits light and dark palettes alike.
class DashedAppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        QColor tint = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                    QPalette::WindowText);
        // Scales the palette's own alpha instead of replacing it, so a translucent text colour
        // stays translucent.
        tint.setAlphaF(tint.alphaF() * 0.85f);

        // The shape is laid out on a 16-unit grid, centred in the rectangle. In 48 by 32 the unit
        // is 2, so the square starts at x 8 + 3 = 11, y 3 and is 26 wide.
        const qreal unit = std::min(rect.width(), rect.height()) / 16.0;
        const QRectF square(rect.x() + (rect.width() - 16 * unit) / 2 + 1.5 * unit,
                            rect.y() + (rect.height() - 16 * unit) / 2 + 1.5 * unit, 13 * unit,
                            13 * unit);
        QPen pen(tint, 1.2 * unit);
        // Dash lengths count in pen widths, so the pattern scales with the icon.
        pen.setDashPattern({2.0, 1.6});
        pen.setCapStyle(Qt::FlatCap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(square, 3.2 * unit, 3.2 * unit);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        // A new pixmap has undefined content, so it is cleared before painting.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{16, 16}, {32, 32}}; }
    QIconEngine* clone() const override { return new DashedAppIconEngine; }
    QString key() const override { return QStringLiteral("kvip-dashed-app"); }
};

} // namespace

QIcon dashedAppIcon() {
    // QIcon takes ownership of the engine.
    return QIcon(new DashedAppIconEngine);
}

} // namespace kvip
