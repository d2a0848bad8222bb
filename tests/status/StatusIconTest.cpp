// The tray icon on the panels it meets: black ones (i3bar, GNOME's top bar, dark themes) and
// white ones.

#include "status/StatusIcon.hpp"

#include "IconContrast.hpp"

#include <QImage>
#include <gtest/gtest.h>

namespace kvip {
namespace {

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
            ASSERT_GT(testing::arrowEdge(icon).size(), std::size_t(size)) << size;
            for (const QColor& background : {QColor(Qt::black), QColor(Qt::white)}) {
                SCOPED_TRACE(::testing::Message()
                             << size << " px on " << background.name().toStdString()
                             << (active ? ", active" : ", off"));
                const testing::OutlineContrast outline = testing::outlineContrast(icon, background);
                EXPECT_GE(outline.weakest, 3.0) << "at " << outline.at.x() << "," << outline.at.y();
            }
        }
}

TEST(StatusIcon, TheStarKeepsItsColoursOnAnyPanel) {
    for (const QColor& background : {QColor(Qt::black), QColor(Qt::white)}) {
        const QImage on =
            testing::onBackground(statusIcon(true).pixmap(36, 36).toImage(), background);
        const QImage off =
            testing::onBackground(statusIcon(false).pixmap(36, 36).toImage(), background);
        const QColor green = on.pixelColor(28, 8), red = off.pixelColor(28, 8);
        EXPECT_GT(green.green(), 150);
        EXPECT_LT(green.red(), 100);
        EXPECT_GT(red.red(), 150);
        EXPECT_LT(red.green(), 100);
    }
}

} // namespace
} // namespace kvip
