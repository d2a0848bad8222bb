#include "status/StatusIcon.hpp"

#include "controls/Label.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvip {

namespace {

constexpr qreal iconSize = 18;
constexpr qreal starSize = 7;
// The star's box: its centre 5 right of and 5 above the icon's centre.
constexpr QPointF starOrigin{iconSize / 2 + 5 - starSize / 2, iconSize / 2 - 5 - starSize / 2};

// Points are given with y upwards from the bottom of a box `height` high, as the shapes were
// designed, and turned into Qt's downward y.
QPainterPath closedPath(std::initializer_list<QPointF> points, qreal height, QPointF offset = {}) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        const QPointF at(offset.x() + p.x(), offset.y() + height - p.y());
        if (first)
            path.moveTo(at);
        else
            path.lineTo(at);
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPixmap render(int pixels, bool active, const QColor& tint) {
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / iconSize, pixels / iconSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(closedPath(
        {{2, 17}, {2, 2.9}, {5.6, 6.5}, {8.3, 0.5}, {10.7, 1.7}, {8.0, 7.4}, {13.1, 7.4}},
        iconSize));
    painter.setBrush(active ? QColor::fromRgbF(0.20f, 0.78f, 0.35f)
                            : textColor(TextColor::systemRed, {}));
    painter.drawPath(closedPath(
        {{3.5, 7}, {4.4, 4.4}, {7, 3.5}, {4.4, 2.6}, {3.5, 0}, {2.6, 2.6}, {0, 3.5}, {2.6, 4.4}},
        starSize, starOrigin));
    return pixmap;
}

} // namespace

QIcon statusIcon(bool active, const QColor& tint) {
    QIcon icon;
    icon.addPixmap(render(18, active, tint));
    icon.addPixmap(render(36, active, tint));
    return icon;
}

} // namespace kvip
