#include "glow/CursorGlow.hpp"

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kvip;
using kvip::testing::waitUntil;

namespace {

class CursorGlowTest : public ::testing::Test {
protected:
    fakes::FakePlatform platform;
    CursorGlow glow{platform.clock, platform.pointer, platform.workspace, &platform.compositor};

    int timers() const { return static_cast<int>(glow.findChildren<QTimer*>().size()); }
    QColor haloCentre() const { return glow.window()->grab().toImage().pixelColor(32, 32); }
};

} // namespace

TEST_F(CursorGlowTest, HideBeforeAnyShowOnlyClearsPreviewing) {
    glow.hide();
    glow.hide();
    EXPECT_EQ(glow.window(), nullptr);
    EXPECT_FALSE(glow.showing());
    EXPECT_FALSE(glow.previewing());
    EXPECT_EQ(timers(), 0);
}

TEST_F(CursorGlowTest, ColourBeforeTheFirstShowMakesNoWindowAndIsUsedByIt) {
    glow.setColor(QColor(0, 0, 255));
    EXPECT_EQ(glow.window(), nullptr);
    glow.pulse();
    ASSERT_NE(glow.window(), nullptr);
    const QColor centre = haloCentre();
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_GT(centre.blue(), centre.green());
}

TEST_F(CursorGlowTest, PulseShowsOnThePointerUntilShortlyAfterTheLastPulse) {
    platform.pointer.location = {300, 200};
    glow.pulse();
    EXPECT_TRUE(glow.showing());
    EXPECT_FALSE(glow.previewing());
    EXPECT_DOUBLE_EQ(glow.deadline(), 1000.12);
    ASSERT_NE(glow.window(), nullptr);
    EXPECT_TRUE(glow.window()->isVisible());
    // The halo's centre is 5 right of and 6 below the hot spot.
    EXPECT_EQ(glow.window()->pos(), QPoint(273, 174));
    EXPECT_EQ(glow.window()->size(), QSize(64, 64));
    EXPECT_EQ(timers(), 1);

    platform.pointer.location = {500, 100};
    EXPECT_TRUE(waitUntil([&] { return glow.window()->pos() == QPoint(473, 74); }));

    QWidget* const window = glow.window();
    for (int i = 0; i < 5; ++i) {
        platform.clock.seconds += 0.1;
        glow.pulse();
        EXPECT_EQ(timers(), 1);
        EXPECT_EQ(glow.window(), window);
    }
    EXPECT_DOUBLE_EQ(glow.deadline(), 1000.62);
    QTest::qWait(50);
    EXPECT_TRUE(glow.showing()); // the clock has not passed the deadline

    platform.clock.seconds = glow.deadline(); // hides at the first tick at or after it
    EXPECT_TRUE(waitUntil([&] { return !glow.showing(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(timers(), 0);
    EXPECT_EQ(glow.window(), window); // kept for the next showing
}

TEST_F(CursorGlowTest, PreviewLastsTwoSecondsAndAPulseCutsItShort) {
    glow.preview();
    EXPECT_TRUE(glow.previewing());
    EXPECT_DOUBLE_EQ(glow.deadline(), 1002.0);
    platform.clock.seconds = 1001.0;
    glow.pulse();
    EXPECT_FALSE(glow.previewing());
    EXPECT_DOUBLE_EQ(glow.deadline(), 1001.12);
    glow.preview();
    EXPECT_DOUBLE_EQ(glow.deadline(), 1003.0);
    glow.hide();
    EXPECT_FALSE(glow.previewing());
    EXPECT_FALSE(glow.showing());
    EXPECT_FALSE(glow.window()->isVisible());
}

TEST_F(CursorGlowTest, BreathesUnlessReducedMotionWasAskedForWhenTheShowingBegan) {
    glow.pulse();
    EXPECT_TRUE(glow.breathing());
    platform.workspace.reduceMotionFlag = true;
    glow.pulse(); // read only when a showing begins
    EXPECT_TRUE(glow.breathing());
    glow.hide();
    EXPECT_FALSE(glow.breathing());
    glow.pulse();
    EXPECT_FALSE(glow.breathing());
}

TEST_F(CursorGlowTest, RecoloursAtOnceWhileShowing) {
    glow.preview();
    glow.setColor(QColor(0, 200, 0));
    const QColor centre = haloCentre();
    EXPECT_GT(centre.green(), centre.red());
    EXPECT_GT(centre.green(), centre.blue());
}

TEST_F(CursorGlowTest, WindowNeverTakesFocusOrInput) {
    glow.pulse();
    const Qt::WindowFlags flags = glow.window()->windowFlags();
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(glow.window()->windowTitle(), "Kvip AI markør-glow");
    EXPECT_FALSE(glow.window()->isActiveWindow());
}

TEST_F(CursorGlowTest, WithoutACompositorTheWindowIsCutToTheHalo) {
    platform.compositor.active = false;
    glow.pulse();
    EXPECT_FALSE(glow.window()->mask().isEmpty());
    EXPECT_FALSE(glow.window()->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(glow.window()->mask().contains(QPoint(32, 32)));
    glow.hide();

    platform.compositor.active = true; // decided again at the next showing
    glow.pulse();
    EXPECT_TRUE(glow.window()->mask().isEmpty());
    EXPECT_TRUE(glow.window()->testAttribute(Qt::WA_TranslucentBackground));
}
