// The tray icon on the panels it meets: black ones (i3bar, GNOME's top bar, dark themes) and
// white ones.

#include "status/StatusIcon.hpp"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace kvip {
namespace {

// Relative luminance and contrast ratio as WCAG defines them.
double luminance(const QColor& color) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

QImage onBackground(const QImage& icon, const QColor& background) {
    QImage panel(icon.size(), QImage::Format_RGB32);
    panel.fill(background);
    QPainter(&panel).drawImage(0, 0, icon);
    return panel;
}

// The edge of what is drawn, as a panel shows it: the pixels that cover at least half, beside
// one that does not, away from the star at the upper right.
std::vector<QPoint> arrowEdge(const QImage& icon) {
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

// At every point of the arrow's edge, the outline stands out from the panel: a drawn pixel
// there or right beside it (antialiasing blends the one-pixel outline at 18 px) has a contrast
// ratio of at least 3:1 against the panel.
TEST(StatusIcon, TheArrowsOutlineStandsOutOnBlackAndOnWhitePanels) {
    for (const bool active : {true, false})
        for (const int size : {18, 36}) {
            const QImage icon = statusIcon(active)
                                    .pixmap(size, size)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            const std::vector<QPoint> edge = arrowEdge(icon);
            ASSERT_GT(edge.size(), std::size_t(size)) << size;
            for (const QColor& background : {QColor(Qt::black), QColor(Qt::white)}) {
                SCOPED_TRACE(::testing::Message()
                             << size << " px on " << background.name().toStdString()
                             << (active ? ", active" : ", off"));
                const QImage panel = onBackground(icon, background);
                double weakest = 21;
                QPoint weakestAt;
                for (const QPoint& at : edge) {
                    double best = 1;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const QPoint near = at + QPoint(dx, dy);
                            if (icon.rect().contains(near) && qAlpha(icon.pixel(near)) >= 128)
                                best = std::max(best, contrast(panel.pixelColor(near), background));
                        }
                    if (best < weakest) {
                        weakest = best;
                        weakestAt = at;
                    }
                }
                EXPECT_GE(weakest, 3.0) << "at " << weakestAt.x() << "," << weakestAt.y();
            }
        }
}

TEST(StatusIcon, TheStarKeepsItsColoursOnAnyPanel) {
    for (const QColor& background : {QColor(Qt::black), QColor(Qt::white)}) {
        const QImage on = onBackground(statusIcon(true).pixmap(36, 36).toImage(), background);
        const QImage off = onBackground(statusIcon(false).pixmap(36, 36).toImage(), background);
        const QColor green = on.pixelColor(28, 8), red = off.pixelColor(28, 8);
        EXPECT_GT(green.green(), 150);
        EXPECT_LT(green.red(), 100);
        EXPECT_GT(red.red(), 150);
        EXPECT_LT(red.green(), 100);
    }
}

} // namespace
} // namespace kvip
