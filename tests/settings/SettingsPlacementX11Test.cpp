// Runs inside the desktop fixture (Xvfb 1024x600 with openbox), so the window gets a real
// decoration, reported through _NET_FRAME_EXTENTS.

#include "SettingsTestSupport.hpp"
#include "settings/SettingsWindow.hpp"

#include <QScreen>
#include <QTest>

namespace kvip::testing {
namespace {

// Limit in milliseconds for changes that go through the window manager, which answers
// asynchronously.
constexpr int timeout = 10000;

class Placement : public SettingsTest {
protected:
    SettingsWindow* window() { return static_cast<SettingsWindow*>(settings().window()); }
    // Includes the title bar and borders, unlike window()->height() and width(), which cover the
    // client area only.
    QRect frame() { return window()->frameGeometry(); }
    QRect area() { return window()->screen()->availableGeometry(); }
    // Exposure alone is not enough: the frame extents can arrive later, and until then the frame
    // has no decoration to measure. A failed ASSERT leaves only this helper, not the calling test.
    void showDecorated() {
        settings().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        ASSERT_TRUE(waitUntil([&] { return window()->decorationHeight() > 0; }, timeout));
    }
    // Stands in for a new launch: the window goes with its controller while the defaults stay, so
    // the next settings() call starts from what was saved.
    void reopen() {
        controller.reset();
        QCoreApplication::processEvents();
    }
};

TEST_F(Placement, FrameWithItsDecorationIsAtLeast380High) {
    settingsOnTab(SettingsController::ignoredTab);
    showDecorated();
    EXPECT_TRUE(waitUntil([&] { return frame().height() == 380; }, timeout)) << frame().height();
    // The floor applies to the whole frame, so a decoration of 20 would leave 360 for the client
    // area.
    EXPECT_EQ(window()->height(), 380 - window()->decorationHeight());
    EXPECT_EQ(window()->width(), 640);
}

TEST_F(Placement, FirstShowingIsCentredAndLaterLaunchesComeBackWhereItWasLeft) {
    settingsOnTab(SettingsController::ignoredTab);
    showDecorated();
    // Allows the centre to be off by the decoration's height, plus two pixels for whole-number
    // rounding.
    const int slack = window()->decorationHeight() + 2;
    EXPECT_LE(std::abs(frame().center().x() - area().center().x()), slack);
    EXPECT_LE(std::abs(frame().center().y() - area().center().y()), slack);

    // QWidget::move positions the frame and not the client area, so the frame's top left is what
    // to wait for.
    window()->move(100, 80);
    ASSERT_TRUE(waitUntil([&] { return frame().topLeft() == QPoint(100, 80); }, timeout))
        << frame().x() << "," << frame().y();
    window()->close();
    // The saved text is x, y, width and height of the decorated frame.
    EXPECT_EQ(defaults.stringForKey("KvipAISettings"),
              std::optional<std::string>(QStringLiteral("100 80 %1 %2")
                                             .arg(frame().width())
                                             .arg(frame().height())
                                             .toStdString()));

    reopen();
    settingsOnTab(SettingsController::ignoredTab);
    showDecorated();
    EXPECT_TRUE(waitUntil([&] { return frame().topLeft() == QPoint(100, 80); }, timeout))
        << frame().x() << "," << frame().y();
}

TEST_F(Placement, ATabTallerThanTheScreenSitsOnTheBottomOfTheArea) {
    // Makes this count as a later launch, so centring plays no part in the position.
    defaults.setBool("settingsPositioned", true);
    settingsOnTab(SettingsController::generalTab);
    showDecorated();
    // Without a tab taller than the area, the check of the bottom edge would not exercise this
    // case.
    ASSERT_GT(window()->height() + window()->decorationHeight(), area().height());
    EXPECT_TRUE(waitUntil([&] { return frame().bottom() == area().bottom(); }, timeout))
        << frame().bottom() << " vs " << area().bottom();
}

TEST_F(Placement, ARebuildKeepsTheLeftEdgeAndPushesTheWindowBackInside) {
    settingsOnTab(SettingsController::ignoredTab);
    showDecorated();
    // A top of 400 plus a frame of 380 reaches 780 on a screen 600 high. The move alone is left as
    // it is; the rebuild for the next tab brings the window back inside.
    window()->move(50, 400);
    ASSERT_TRUE(waitUntil([&] { return frame().topLeft() == QPoint(50, 400); }, timeout));

    settings().changeTab(SettingsController::actionsTab);
    EXPECT_TRUE(waitUntil([&] { return frame().bottom() == area().bottom(); }, timeout))
        << frame().bottom() << " vs " << area().bottom();
    EXPECT_EQ(frame().left(), 50);
}

} // namespace
} // namespace kvip::testing
