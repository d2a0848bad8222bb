// When the glow shows: pulses, previews and their deadlines, on a fake overlay that stands for
// wherever the desktop draws it.

#include "glow/CursorGlow.hpp"

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kvip;
using kvip::testing::waitUntil;

namespace {

// Deadlines are measured on the fake clock, which moves only when a test changes it, while the
// timer that checks them runs in real time. A test therefore sets the clock first and then lets
// the event loop run, with qWait or waitUntil, before it expects the glow to go.
class CursorGlowTest : public ::testing::Test {
protected:
    fakes::FakePlatform platform;
    fakes::FakeGlowOverlay& overlay = platform.glow;
    // Declared last so that it is destroyed first: a glow that goes while showing still calls the
    // overlay, which lives in platform.
    CursorGlow glow{platform.clock, platform.workspace, overlay};

    // Counts the timers the glow owns as child objects: one while it shows, however many pulses
    // come, and none when it is hidden.
    int timers() const { return static_cast<int>(glow.findChildren<QTimer*>().size()); }
};

} // namespace

TEST_F(CursorGlowTest, HideBeforeAnyShowOnlyClearsPreviewing) {
    glow.hide();
    glow.hide();
    EXPECT_FALSE(glow.showing());
    EXPECT_FALSE(glow.previewing());
    EXPECT_EQ(timers(), 0);
    // A hide without a showing is not passed on, so the overlay's count stays at 0 even after two
    // calls.
    EXPECT_EQ(overlay.hides, 0);
    EXPECT_TRUE(overlay.shows.empty());
}

TEST_F(CursorGlowTest, ColourGoesToTheOverlayBeforeAndWhileItShows) {
    EXPECT_EQ(overlay.color, QColor(0xFF, 0x7A, 0x1A)) << "the setting's default to begin with";
    glow.setColor(QColor(0, 0, 255));
    EXPECT_EQ(overlay.color, QColor(0, 0, 255));
    EXPECT_TRUE(overlay.shows.empty()) << "a colour alone shows nothing";
    glow.pulse();
    glow.setColor(QColor(0, 255, 0));
    EXPECT_EQ(overlay.color, QColor(0, 255, 0));
    EXPECT_EQ(overlay.shows.size(), 1u) << "recoloured in place";
    // The count is taken after the last real change, so that an equal colour can be seen to cause
    // no further call to the overlay.
    const int colours = overlay.colors;
    glow.setColor(QColor(0, 255, 0)); // every settings change applies the colour again
    EXPECT_EQ(overlay.colors, colours);
}

TEST_F(CursorGlowTest, PulseShowsUntilShortlyAfterTheLastPulse) {
    glow.pulse();
    EXPECT_TRUE(glow.showing());
    EXPECT_FALSE(glow.previewing());
    // The fake clock starts at 1000 s and a pulse holds the glow for 0.12 s.
    EXPECT_DOUBLE_EQ(glow.deadline(), 1000.12);
    EXPECT_EQ(overlay.shows, std::vector<bool>{true});
    EXPECT_EQ(timers(), 1);

    // Five pulses 0.1 s apart each come before the 0.12 s run out, so the showing never breaks.
    // The last one comes at 1000.5 and moves the deadline to 1000.62.
    for (int i = 0; i < 5; ++i) {
        platform.clock.seconds += 0.1;
        glow.pulse();
        EXPECT_EQ(timers(), 1);
    }
    EXPECT_EQ(overlay.shows.size(), 1u) << "pulses only move the deadline";
    EXPECT_DOUBLE_EQ(glow.deadline(), 1000.62);
    QTest::qWait(50);
    EXPECT_TRUE(glow.showing()); // the clock has not passed the deadline

    // Exactly the deadline, not past it: reaching the time is enough to hide.
    platform.clock.seconds = glow.deadline(); // hides once the deadline has come
    EXPECT_TRUE(waitUntil([&] { return !glow.showing(); }));
    EXPECT_EQ(overlay.hides, 1);
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(timers(), 0);

    glow.pulse(); // the next showing
    EXPECT_EQ(overlay.shows.size(), 2u);
}

TEST_F(CursorGlowTest, ADeadlineMovedOnWhileWaitingIsWaitedFor) {
    glow.pulse();
    // The real timer has time to fire here, but the clock still reads 1000 against a deadline of
    // 1000.12, so the glow has to go on waiting instead of hiding.
    QTest::qWait(200); // past the first deadline's time, but not the clock's
    EXPECT_TRUE(glow.showing());
    platform.clock.seconds += 0.5;
    glow.pulse();
    platform.clock.seconds += 0.1;
    QTest::qWait(200);
    EXPECT_TRUE(glow.showing()) << "0.1 s of the clock have passed, the deadline is 0.12 s off";
    // The second pulse came at 1000.5, so the deadline is 1000.62: the clock read 1000.6 during
    // the last wait and now reads 1000.65.
    platform.clock.seconds += 0.05;
    EXPECT_TRUE(waitUntil([&] { return !glow.showing(); }));
}

TEST_F(CursorGlowTest, PreviewLastsTwoSecondsAndAPulseCutsItShort) {
    glow.preview();
    EXPECT_TRUE(glow.previewing());
    EXPECT_DOUBLE_EQ(glow.deadline(), 1002.0);
    platform.clock.seconds = 1001.0;
    // A pulse replaces the preview's deadline even when that is later: 1002 becomes 1001.12. The
    // preview after it sets 1001 + 2 = 1003 in the same way.
    glow.pulse();
    EXPECT_FALSE(glow.previewing());
    EXPECT_DOUBLE_EQ(glow.deadline(), 1001.12);
    glow.preview();
    EXPECT_DOUBLE_EQ(glow.deadline(), 1003.0);
    glow.hide();
    EXPECT_FALSE(glow.previewing());
    EXPECT_FALSE(glow.showing());
    EXPECT_FALSE(overlay.shown);
}

TEST_F(CursorGlowTest, BreathesUnlessReducedMotionWasAskedForWhenTheShowingBegan) {
    glow.pulse();
    EXPECT_TRUE(glow.breathing());
    platform.workspace.reduceMotionFlag = true;
    glow.pulse(); // read only when a showing begins
    EXPECT_TRUE(glow.breathing());
    glow.hide();
    EXPECT_FALSE(glow.breathing());
    glow.preview();
    EXPECT_FALSE(glow.breathing());
    EXPECT_EQ(overlay.shows, (std::vector<bool>{true, false}));
}

TEST(CursorGlowLifetime, AGlowThatGoesWhileShowingTakesTheHaloWithIt) {
    fakes::FakePlatform platform;
    {
        // Built in an inner scope rather than taken from the fixture, so that its destructor runs
        // while the fake overlay can still be examined.
        CursorGlow glow(platform.clock, platform.workspace, platform.glow);
        glow.preview();
        EXPECT_TRUE(platform.glow.shown);
    }
    EXPECT_FALSE(platform.glow.shown);
}
