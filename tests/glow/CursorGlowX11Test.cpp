// Runs inside the desktop fixture; KVIP_FIXTURE_COMPOSITOR tells whether it runs a compositor.

#include "WindowGlowOverlay.hpp"
#include "X11Tools.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using kvip::testing::waitUntil;

using namespace kvip;
using kvip::testing::activeWindowId;
using kvip::testing::runCommand;
using kvip::testing::waitForWindowInfo;
using kvip::testing::windowInfo;

namespace {

// An unset or non-numeric variable reads as 0, which counts as no compositor.
bool fixtureHasCompositor() {
    return qEnvironmentVariableIntValue("KVIP_FIXTURE_COMPOSITOR") == 1;
}

// An ordinary window under the glow that records the presses it receives.
class Backdrop : public QWidget {
public:
    Backdrop() {
        setWindowTitle(QStringLiteral("backdrop"));
        QPalette red = palette();
        red.setColor(QPalette::Window, Qt::red);
        setPalette(red);
        setAutoFillBackground(true);
        setGeometry(200, 150, 300, 200);
    }
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Kept in screen coordinates, so a press can be compared directly with the place the
        // pointer was sent to.
        presses << event->globalPosition().toPoint();
    }
};

// The overlay is told about the compositor through the fake, which SetUp matches to the real
// desktop before anything shows. The pointer is a plain member read through the callback, so the
// glow follows assignments to it and not the real mouse.
class CursorGlowX11Test : public ::testing::Test {
protected:
    void SetUp() override { compositor.active = fixtureHasCompositor(); }
    fakes::FakeCompositor compositor;
    Point pointer{300, 200};
    WindowGlowOverlay glow{compositor, [this] { return pointer; }};
};

// Grabs from the root window (id 0), so the pixel is what the screen shows with all windows
// combined, not what one widget would paint.
QColor screenPixel(QPoint at) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

} // namespace

TEST_F(CursorGlowX11Test, IsAnOverrideRedirectWindowOnThePointer) {
    glow.show(true);
    QWidget& window = *glow.window();
    ASSERT_TRUE(waitForWindowInfo(window, "Map State", "IsViewable"));
    EXPECT_EQ(windowInfo(window, "Override Redirect State"), "yes");
    // The halo's centre lies 5 right of and 6 below the pointer, at (305, 206). Half of the
    // 64-pixel window less gives its corner: 305 - 32 = 273 and 206 - 32 = 174.
    EXPECT_EQ(windowInfo(window, "Absolute upper-left X"), "273");
    EXPECT_EQ(windowInfo(window, "Absolute upper-left Y"), "174");
    EXPECT_EQ(windowInfo(window, "Width"), "64");
    const QString title =
        runCommand("xprop", {"-id", QString::number(window.winId()), "_NET_WM_NAME"}).output;
    EXPECT_TRUE(title.contains(QStringLiteral("Kvip AI markør-glow"))) << title.toStdString();

    // No second show: the overlay has to pick up the new position by itself. The corner becomes
    // 645 - 32 = 613 and 406 - 32 = 374.
    pointer = {640, 400};
    EXPECT_TRUE(
        waitUntil([&] { return windowInfo(window, "Absolute upper-left X") == "613"; }, 10000));
    EXPECT_EQ(windowInfo(window, "Absolute upper-left Y"), "374");

    glow.hide();
    EXPECT_TRUE(waitForWindowInfo(window, "Map State", "IsUnMapped"));
}

TEST_F(CursorGlowX11Test, HasAnAlphaChannelExactlyWhenACompositorRunsAtTheShowing) {
    // One overlay goes through both changes, from composited to not and back, so a depth kept from
    // an earlier showing would fail. The window is asked for anew each time instead of being held
    // across showings.
    for (const bool composited : {true, false, true}) {
        compositor.active = composited;
        glow.show(true);
        ASSERT_TRUE(waitForWindowInfo(*glow.window(), "Map State", "IsViewable"));
        EXPECT_EQ(windowInfo(*glow.window(), "Depth"), composited ? "32" : "24");
        glow.hide();
        // Waits until the server has unmapped the window, so the next round's wait for IsViewable
        // cannot be met by this showing.
        ASSERT_TRUE(waitForWindowInfo(*glow.window(), "Map State", "IsUnMapped"));
    }
}

TEST_F(CursorGlowX11Test, LetsClicksThroughAndNeverTakesFocus) {
    Backdrop backdrop;
    backdrop.show();
    backdrop.activateWindow();
    // The backdrop must hold the focus before the glow shows, or the checks at the end could not
    // tell whether the glow took it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&backdrop, 10000));

    bool glowFocused = false;
    // Records even a brief focus on the glow, which the check of the final focus window would miss
    // if the focus had gone back by then.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &backdrop, [&](QWindow* focused) {
        if (glow.window() && focused == glow.window()->windowHandle())
            glowFocused = true;
    });
    glow.show(true);
    ASSERT_TRUE(waitForWindowInfo(*glow.window(), "Map State", "IsViewable"));

    // Press right where the halo is drawn.
    runCommand("xdotool", {"mousemove", "305", "206", "click", "1"});
    // The press reaches the backdrop only if it passes through the glow's window, whose middle is
    // at exactly this point.
    ASSERT_TRUE(waitUntil([&] { return !backdrop.presses.isEmpty(); }, 10000));
    EXPECT_EQ(backdrop.presses.first(), QPoint(305, 206));
    EXPECT_FALSE(glowFocused);
    EXPECT_EQ(QGuiApplication::focusWindow(), backdrop.windowHandle());
    // Asks the window manager's side as well, since Qt's own idea of the focus could differ from
    // it.
    EXPECT_EQ(activeWindowId(), backdrop.winId());
    glow.hide();
}

TEST_F(CursorGlowX11Test, ShowsOnlyTheHaloOverWhatLiesBelow) {
    Backdrop backdrop;
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop, 10000));
    // Blue over a pure red backdrop: the backdrop has no blue of its own, so any blue in a pixel
    // comes from the halo.
    glow.setColor(QColor(0, 0, 255));
    glow.show(true);
    ASSERT_TRUE(waitForWindowInfo(*glow.window(), "Map State", "IsViewable"));
    // The window's corner for the pointer at (300, 200). Of the points tried below, (32, 32) is
    // the middle, (3, 3) lies near a corner and (60, 32) is 28 pixels right of the middle, inside
    // the square window but outside the disc.
    const QPoint origin(273, 174);
    // In the middle the halo tints the backdrop (a window not yet drawn would show it as is).
    EXPECT_TRUE(waitUntil([&] { return screenPixel(origin + QPoint(32, 32)).blue() > 20; }, 10000))
        << screenPixel(origin + QPoint(32, 32)).name().toStdString();
    // Outside the halo's disc the backdrop shows: through real alpha, or through the shape. A
    // busy compositor may take a while to show it.
    for (const QPoint outside : {origin + QPoint(3, 3), origin + QPoint(60, 32)})
        EXPECT_TRUE(waitUntil([&] { return screenPixel(outside) == QColor(Qt::red); }, 10000))
            << screenPixel(outside).name().toStdString();
    glow.hide();
}
