// The glow's layer-shell surface on a real KWin: where KWin puts it, and that a click under it
// reaches the window below.
#include "kvip/kwin/LayerGlowOverlay.hpp"

#include "FakeInput.hpp"
#include "KWinWindows.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <optional>
#include <vector>

namespace kvip::testing {
namespace {

using kwin::LayerGlowOverlay;

constexpr char belowTitle[] = "kvip-test-below";

// A window that fills the screen and notes where it is pressed, in its own coordinates: a
// Wayland client does not learn where its window is. (The fixture runs Qt without its
// client-side decoration, so the window's content starts at its frame.)
class WindowBelow : public QWidget {
public:
    WindowBelow() { setWindowTitle(QString::fromLatin1(belowTitle)); }
    std::vector<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses.push_back(event->position().toPoint());
    }
};

// The glow as KWin sees it, and whether it is the topmost of KWin's windows.
struct GlowSeen {
    KWinWindow window;
    bool topmost;
};

std::optional<GlowSeen> glowIn(const std::vector<KWinWindow>& windows) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].pid == QCoreApplication::applicationPid() &&
            windows[i].caption != belowTitle)
            return GlowSeen{windows[i], i == windows.size() - 1};
    return std::nullopt;
}

std::optional<GlowSeen> glowSeen(KWinScripting& kwin) {
    const auto windows = kwinWindows(kwin);
    return windows ? glowIn(*windows) : std::nullopt;
}

// The glow's frame for the pointer at `point`: the halo's centre sits 5 right of and 6 below
// the point, in a 64-point square.
QRect glowFrameAt(QPoint point) {
    return QRect(point + QPoint(5 - 32, 6 - 32), QSize(64, 64));
}

bool glowAt(KWinScripting& kwin, QPoint point) {
    const auto seen = glowSeen(kwin);
    return seen && seen->window.frame == glowFrameAt(point);
}

TEST(LayerGlowOverlayOnKWin, sitsInTheOverlayLayerAtThePointAndLetsClicksThrough) {
    KWinScripting kwin;
    std::string error;
    const auto input = FakeInput::open(&error);
    ASSERT_TRUE(input) << error;
    WindowBelow below;
    below.showMaximized();
    std::optional<QPoint> belowOrigin;
    ASSERT_TRUE(waitUntil([&] {
        if (const auto windows = kwinWindows(kwin))
            for (const KWinWindow& window : *windows)
                if (window.caption == belowTitle)
                    belowOrigin = window.frame.topLeft();
        return belowOrigin.has_value();
    }));

    LayerGlowOverlay glow;
    glow.setColor(QColor(255, 64, 0));
    glow.moveTo({400, 300});
    glow.show(true);
    ASSERT_TRUE(waitUntil([&] { return glowAt(kwin, {400, 300}); }));
    const auto seen = glowSeen(kwin);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->window.layer, kwinOverlayLayer);
    EXPECT_TRUE(seen->topmost);
    EXPECT_FALSE(seen->window.active);

    glow.moveTo({700.4, 500.6});
    EXPECT_TRUE(waitUntil([&] { return glowAt(kwin, {700, 501}); }));

    input->moveTo(700, 501);
    input->click(BTN_LEFT);
    ASSERT_TRUE(waitUntil([&] { return !below.presses.empty(); }));
    EXPECT_EQ(below.presses.front(), QPoint(700, 501) - *belowOrigin);

    glow.hide();
    EXPECT_TRUE(waitUntil([&] {
        const auto windows = kwinWindows(kwin);
        return windows && !glowIn(*windows);
    }));
    // Shown again where the pointer went while it was hidden.
    glow.moveTo({200, 150});
    glow.show(false);
    EXPECT_TRUE(waitUntil([&] { return glowAt(kwin, {200, 150}); }));
}

// On two outputs side by side, the surface is made anew on the output the pointer crossed to.
TEST(LayerGlowOverlayOnTwoOutputs, followsThePointerOntoTheOtherOutput) {
    KWinScripting kwin;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QRect second = QGuiApplication::screens().at(1)->geometry();
    LayerGlowOverlay glow;
    glow.moveTo({300, 200});
    glow.show(false);
    ASSERT_TRUE(waitUntil([&] { return glowAt(kwin, {300, 200}); }));
    const QPoint there = second.topLeft() + QPoint(300, 200);
    glow.moveTo({double(there.x()), double(there.y())});
    EXPECT_TRUE(waitUntil([&] { return glowAt(kwin, there); }));
    glow.moveTo({400, 250});
    EXPECT_TRUE(waitUntil([&] { return glowAt(kwin, {400, 250}); }));
}

} // namespace
} // namespace kvip::testing
