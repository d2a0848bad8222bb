// The glow on a desktop that draws it itself (GNOME Shell): the same decisions as with the
// program's own window, the halo handed over as an image.

#include "glow/CursorGlow.hpp"
#include "kvip/fakes/FakePlatform.hpp"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kvip;

namespace {

class CursorGlowOverlayTest : public testing::Test {
protected:
    fakes::FakePlatform platform;
    fakes::FakeGlowOverlay overlay;
    CursorGlow glow{platform.clock, platform.pointer, platform.workspace, &platform.compositor,
                    &overlay};

    // The halo's centre, 5 right of and 6 below the image's centre (the pointer's hot spot).
    QColor haloCentre() const {
        const int centre = overlay.image.width() / 2;
        return overlay.image.pixelColor(centre + 5, centre + 6);
    }
};

TEST_F(CursorGlowOverlayTest, PulsesShowTheOverlayOnceAndTheDeadlineHidesIt) {
    glow.hide(); // before any show: nothing to hide
    EXPECT_EQ(overlay.hides, 0);
    glow.pulse();
    EXPECT_EQ(glow.window(), nullptr);
    EXPECT_TRUE(glow.showing());
    EXPECT_EQ(overlay.shows, std::vector<bool>{true});
    EXPECT_EQ(overlay.images, 1);
    EXPECT_EQ(overlay.diameter, 52);
    EXPECT_TRUE(glow.breathing());
    const QColor centre = haloCentre();
    EXPECT_GT(centre.alpha(), 0);
    EXPECT_GT(centre.red(), centre.blue());
    EXPECT_EQ(overlay.image.pixelColor(0, 0).alpha(), 0);

    for (int i = 0; i < 10; ++i) {
        platform.clock.seconds += 0.05;
        glow.pulse();
    }
    EXPECT_EQ(overlay.shows.size(), 1u);
    EXPECT_EQ(overlay.images, 1);
    EXPECT_EQ(glow.findChildren<QTimer*>().size(), 1);

    platform.clock.seconds += 0.2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !glow.showing(); }, 5000));
    EXPECT_EQ(overlay.hides, 1);
    EXPECT_FALSE(overlay.shown);
    glow.hide();
    EXPECT_EQ(overlay.hides, 1);
}

TEST_F(CursorGlowOverlayTest, ReducedMotionShowsItStill) {
    platform.workspace.reduceMotionFlag = true;
    glow.preview();
    EXPECT_EQ(overlay.shows, std::vector<bool>{false});
    EXPECT_FALSE(glow.breathing());
    glow.hide();
    platform.workspace.reduceMotionFlag = false;
    glow.pulse();
    EXPECT_EQ(overlay.shows, (std::vector<bool>{false, true}));
}

TEST_F(CursorGlowOverlayTest, ColourGoesToTheOverlayOnceItHasTheHalo) {
    glow.setColor(QColor(0, 0, 255));
    EXPECT_EQ(overlay.images, 0);
    glow.pulse();
    EXPECT_GT(haloCentre().blue(), haloCentre().red());
    glow.setColor(QColor(0, 255, 0));
    EXPECT_EQ(overlay.images, 2);
    EXPECT_GT(haloCentre().green(), haloCentre().blue());
    EXPECT_EQ(overlay.shows.size(), 1u);
}

} // namespace
