/*
 * Computes where a resized window goes and converts its frame to and from a line of four integers,
 * without touching a window.
 */
#include "settings/WindowPlacement.hpp"

#include <QStringList>
#include <algorithm>

namespace kvip {

QPoint placedFrameOrigin(const QRect& frame, const QRect& available, int height) {
    // QRect::bottom() is the last row inside; the area ends one row below it.
    const int areaEnd = available.y() + available.height();
    // With an area from 0 to 1000, a top of 700 and height 400 give 600; height 1200 gives -200.
    const int top = std::min(std::max(frame.y(), available.y()), areaEnd - height);
    return {frame.x(), top};
}

QString encodeFrame(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

std::optional<QRect> decodeFrame(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    // A size must be positive, but x and y may be negative, as on a screen left of the primary
    // one.
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace kvip
