/*
 * Checks the helpers that round, format and place values for the settings window, without creating
 * a window. Tables of inputs go straight into the functions and the results are compared, so the
 * tests share no state and can run in any order.
 */
#include "settings/SettingsFormat.hpp"

#include "settings/WindowPlacement.hpp"

#include <gtest/gtest.h>

namespace kvip {
namespace {

TEST(StepRounded, PutsValuesOnTheStepGridWithHalvesAwayFromZero) {
    struct Case {
        double value, step, expected;
    };
    // 102.5 / 5 is 20.5 and goes up to 21, giving 105; rounding halves to even would give 100.
    // 1.25 / 0.1 is likewise taken up to 13 steps, giving 1.3.
    const Case cases[] = {
        {101.7, 5, 100},
        {102.5, 5, 105},
        {97.5, 5, 100},
        {0.84, 0.1, 0.8},
        // 1.15 / 0.1 lies just below 11.5 in double precision.
        {1.15, 0.1, 1.1},
        {1.25, 0.1, 1.3},
        {260, 5, 260},
        {0.3, 0.1, 0.3},
    };
    for (const Case& c : cases) {
        // Multiples of 0.1 are not exact in binary, so an exact comparison could fail on a correct
        // result.
        EXPECT_NEAR(stepRounded(c.value, c.step), c.expected, 1e-9)
            << c.value << " step " << c.step;
    }
}

TEST(ValueTexts, UseOneDecimalWithACommaAndWholePointsCutTowardZero) {
    EXPECT_EQ(shownValue(setting::minSpeed, 0.8), "0,8 pt/ms");
    EXPECT_EQ(shownValue(setting::timeWindow, 1.2), "1,2 s");
    EXPECT_EQ(shownValue(setting::minSpeed, 1.1000000000000001), "1,1 pt/ms");
    EXPECT_EQ(shownValue(setting::minSpeed, 1234.56), "1234,6 pt/ms"); // no grouping
    EXPECT_EQ(shownValue(setting::minDistance, 100), "100 pt");
    // Whole points are cut, so 99.9 shows as 99, while values with a decimal are rounded, as
    // 1234.56 to 1234,6 above.
    EXPECT_EQ(shownValue(setting::minDistance, 99.9), "99 pt");
}

TEST(PlacedFrameOrigin, KeepsTopAndLeftAndStaysInsideTheArea) {
    const QRect area(0, 30, 1280, 770); // a panel takes the top 30 rows
    struct Case {
        const char* what;
        QRect frame;
        // The height to place the window with; it replaces the height inside `frame`.
        int height;
        QPoint expected;
    };
    // The area ends at 30 + 770 = 800. A top of 200 with height 560 ends at 760 and stays, while
    // 600 with 380 would end at 980 and moves up to 420. With height 900 the top becomes -100: the
    // bottom edge wins over the top.
    const Case cases[] = {
        {"fits: top and left kept", QRect(100, 200, 640, 380), 500, QPoint(100, 200)},
        {"grows at the bottom", QRect(100, 200, 640, 380), 560, QPoint(100, 200)},
        {"top above the area: pushed down", QRect(100, 0, 640, 380), 380, QPoint(100, 30)},
        {"bottom below the area: pushed up", QRect(100, 600, 640, 380), 380,
         QPoint(100, 800 - 380)},
        {"taller than the area: bottom on the bottom", QRect(100, 200, 640, 380), 900,
         QPoint(100, 800 - 900)},
        {"left edge is never moved", QRect(-50, 200, 640, 380), 380, QPoint(-50, 200)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placedFrameOrigin(c.frame, area, c.height), c.expected) << c.what;
    }
}

TEST(SavedFrame, RoundTripsAndRejectsWhatIsNotAFrame) {
    const QRect frame(-12, 40, 640, 412);
    EXPECT_EQ(encodeFrame(frame), "-12 40 640 412");
    EXPECT_EQ(decodeFrame(encodeFrame(frame)), frame);
    // Exactly four whole numbers are needed, with a positive width and height; only the position
    // may be negative.
    for (const char* text : {"", "1 2 3", "1 2 3 4 5", "a 2 3 4", "1 2 0 4", "1 2 3 -4"}) {
        EXPECT_FALSE(decodeFrame(QString::fromLatin1(text))) << text;
    }
}

} // namespace
} // namespace kvip
