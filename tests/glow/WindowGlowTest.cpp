// The glow as a window of the program's own (X11), offscreen: its place by the pointer, its look
// and that it never takes focus or input.

#include "WindowGlowOverlay.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QWidget>
#include <gtest/gtest.h>

using namespace kvip;
using kvip::testing::waitUntil;

namespace {

// Members are destroyed in reverse order, so the overlay goes before the compositor it was given
// and the pointer its callback reads.
class WindowGlowTest : public ::testing::Test {
protected:
    fakes::FakeCompositor compositor;
    Point pointer{300, 200};
    WindowGlowOverlay overlay{compositor, [this] { return pointer; }};

    // Renders the widget itself, so no screen is needed; (32, 32) is the middle of the 64-pixel
    // window. A window must exist, so show has to come first.
    QColor haloCentre() const { return overlay.window()->grab().toImage().pixelColor(32, 32); }
};

} // namespace

TEST_F(WindowGlowTest, ColourBeforeTheFirstShowMakesNoWindowAndIsUsedByIt) {
    overlay.setColor(QColor(0, 0, 255));
    // Hiding before any show must not create the window either; the colour set above is kept until
    // show makes it.
    overlay.hide();
    EXPECT_EQ(overlay.window(), nullptr);
    overlay.show(true);
    ASSERT_NE(overlay.window(), nullptr);
    const QColor centre = haloCentre();
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_GT(centre.blue(), centre.green());
}

TEST_F(WindowGlowTest, SitsByThePointerFollowsItAndIsKeptForTheNextShowing) {
    overlay.show(true);
    QWidget* const window = overlay.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The halo's centre is 5 right of and 6 below the hot spot.
    EXPECT_EQ(window->pos(), QPoint(273, 174));
    EXPECT_EQ(window->size(), QSize(64, 64));

    pointer = {500, 100};
    // The move comes from the overlay's own following, so it is waited for: 505 - 32 = 473 and 106
    // - 32 = 74.
    EXPECT_TRUE(waitUntil([&] { return window->pos() == QPoint(473, 74); }));

    overlay.hide();
    EXPECT_FALSE(window->isVisible());
    // Moved while hidden, so a window left at its old place would show up in the position check
    // below.
    pointer = {100, 100};
    overlay.show(false);
    EXPECT_EQ(overlay.window(), window);
    // Checked without waiting: show itself places the window, at 105 - 32 = 73 and 106 - 32 = 74,
    // so it does not first appear where it was last.
    EXPECT_EQ(window->pos(), QPoint(73, 74)) << "on the pointer from the start";
}

TEST_F(WindowGlowTest, RecoloursAtOnceWhileShowing) {
    overlay.show(true);
    // No new show and no wait before the grab: the colour has to be in the next painting.
    overlay.setColor(QColor(0, 200, 0));
    const QColor centre = haloCentre();
    EXPECT_GT(centre.green(), centre.red());
    EXPECT_GT(centre.green(), centre.blue());
}

TEST_F(WindowGlowTest, BreathesOnlyWhenAskedAndRestsWhenHidden) {
    overlay.show(true);
    EXPECT_TRUE(overlay.breathing());
    overlay.hide();
    EXPECT_FALSE(overlay.breathing());
    // Shown again with false after a breathing showing, so the earlier choice must not carry over.
    overlay.show(false);
    EXPECT_FALSE(overlay.breathing());
}

TEST_F(WindowGlowTest, WindowNeverTakesFocusOrInput) {
    overlay.show(true);
    const Qt::WindowFlags flags = overlay.window()->windowFlags();
    // Bypassing the window manager keeps it from placing, framing or focusing the window; the
    // input flag lets clicks through to what lies below.
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(overlay.window()->windowTitle(), "Kvip AI markør-glow");
    EXPECT_FALSE(overlay.window()->isActiveWindow());
}

TEST_F(WindowGlowTest, WithoutACompositorTheWindowIsCutToTheHalo) {
    compositor.active = false;
    overlay.show(true);
    // An empty mask in Qt means the window is not cut at all, so this has to be ruled out before
    // single points say anything. (2, 2) is in the corner outside the disc, (32, 32) in its
    // middle.
    EXPECT_FALSE(overlay.window()->mask().isEmpty());
    EXPECT_FALSE(overlay.window()->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(overlay.window()->mask().contains(QPoint(32, 32)));
    overlay.hide();

    compositor.active = true; // decided again at the next showing
    overlay.show(true);
    // The mask from the showing without a compositor must be gone, or the halo would keep its hard
    // edge; translucency now does the work.
    EXPECT_TRUE(overlay.window()->mask().isEmpty());
    EXPECT_TRUE(overlay.window()->testAttribute(Qt::WA_TranslucentBackground));
}
