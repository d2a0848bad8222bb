#pragma once

// How legible the status icon is on a panel of one colour: the contrast of the arrow's outline
// against the panel, measured the same way for the tray and for GNOME's top bar.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kvip::testing {

// Relative luminance and contrast ratio as WCAG defines them.
inline double luminance(const QColor& color) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

inline double contrast(const QColor& a, const QColor& b) {
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

inline QImage onBackground(const QImage& icon, const QColor& background) {
    QImage panel(icon.size(), QImage::Format_RGB32);
    panel.fill(background);
    QPainter(&panel).drawImage(0, 0, icon);
    return panel;
}

// The edge of what is drawn, as a panel shows it: the pixels that cover at least half, beside
// one that does not, away from the star at the upper right.
inline std::vector<QPoint> arrowEdge(const QImage& icon) {
    const int size = icon.width();
    const QRect star(int(10 * size / 18.0), 0, size, int(8.5 * size / 18.0));
    const auto drawn = [&](int x, int y) {
        return icon.rect().contains(x, y) && qAlpha(icon.pixel(x, y)) >= 128;
    };
    std::vector<QPoint> edge;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (drawn(x, y) && !star.contains(x, y) &&
                (!drawn(x - 1, y) || !drawn(x + 1, y) || !drawn(x, y - 1) || !drawn(x, y + 1)))
                edge.emplace_back(x, y);
    return edge;
}

struct OutlineContrast {
    double weakest = 21; // the lowest contrast found along the edge
    QPoint at;           // where
};

// At every point of the arrow's edge, how much the outline stands out from the panel: the best
// contrast of a drawn pixel there or right beside it (antialiasing blends the one-pixel outline
// at 18 px), and the weakest such point.
inline OutlineContrast outlineContrast(const QImage& icon, const QColor& background) {
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    const QImage panel = onBackground(argb, background);
    OutlineContrast result;
    for (const QPoint& at : arrowEdge(argb)) {
        double best = 1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint near = at + QPoint(dx, dy);
                if (argb.rect().contains(near) && qAlpha(argb.pixel(near)) >= 128)
                    best = std::max(best, contrast(panel.pixelColor(near), background));
            }
        if (best < result.weakest) {
            result.weakest = best;
            result.at = at;
        }
    }
    return result;
}

} // namespace kvip::testing
