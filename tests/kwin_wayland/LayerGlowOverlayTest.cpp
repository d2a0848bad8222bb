// The glow's layer-shell surface on a real KWin: where KWin puts it, and that a click under it
// reaches the window below.
#include "kvip/kwin/LayerGlowOverlay.hpp"

#include "FakeInput.hpp"
#include "KWinProbe.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <optional>
#include <vector>

namespace kvip::testing {
namespace {

// KWin 6's layer for layer-shell surfaces of the overlay layer, the topmost of its layers.
constexpr int kwinOverlayLayer = 9;
constexpr char belowTitle[] = "kvip-test-below";

// A window that fills the screen and notes where it is pressed, in its own coordinates: a
// Wayland client does not learn where its window is. (The tests run without Qt's client-side
// decoration, so the window's content starts at its frame.)
class WindowBelow : public QWidget {
public:
    WindowBelow() { setWindowTitle(QString::fromLatin1(belowTitle)); }
    std::vector<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses.push_back(event->position().toPoint());
    }
};

bool isGlow(const QJsonObject& window) {
    return window.value(QStringLiteral("pid")).toInt() == QCoreApplication::applicationPid() &&
           window.value(QStringLiteral("caption")).toString() != QString::fromLatin1(belowTitle);
}

// The glow as KWin sees it, and whether it is the topmost of KWin's windows.
struct GlowSeen {
    QJsonObject window;
    bool topmost;
};

std::optional<GlowSeen> glowSeen(KWinProbe& probe) {
    const auto windows = probe.windows();
    if (!windows)
        return std::nullopt;
    for (qsizetype i = 0; i < windows->size(); ++i)
        if (isGlow(windows->at(i).toObject()))
            return GlowSeen{windows->at(i).toObject(), i == windows->size() - 1};
    return std::nullopt;
}

bool glowAt(KWinProbe& probe, int x, int y) {
    const auto seen = glowSeen(probe);
    return seen && seen->window.value(QStringLiteral("x")).toInt() == x &&
           seen->window.value(QStringLiteral("y")).toInt() == y;
}

TEST(LayerGlowOverlayOnKWin, sitsInTheOverlayLayerAtThePointAndLetsClicksThrough) {
    KWinProbe probe;
    FakeInput input;
    ASSERT_TRUE(input.available());
    WindowBelow below;
    below.showMaximized();
    std::optional<QPoint> belowOrigin;
    ASSERT_TRUE(waitUntil([&] {
        if (const auto windows = probe.windows())
            for (const auto& each : *windows)
                if (const QJsonObject w = each.toObject();
                    w.value(QStringLiteral("caption")).toString() ==
                    QString::fromLatin1(belowTitle))
                    belowOrigin = QPoint(w.value(QStringLiteral("x")).toInt(),
                                         w.value(QStringLiteral("y")).toInt());
        return belowOrigin.has_value();
    }));

    kwin::LayerGlowOverlay glow;
    glow.setColor(QColor(255, 64, 0));
    glow.moveTo({400, 300});
    glow.show(true);
    // The halo's centre sits 5 right of and 6 below the point, in a 64-point square.
    ASSERT_TRUE(waitUntil([&] { return glowAt(probe, 400 + 5 - 32, 300 + 6 - 32); }));
    const auto seen = glowSeen(probe);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->window.value(QStringLiteral("layer")).toInt(), kwinOverlayLayer);
    EXPECT_EQ(seen->window.value(QStringLiteral("width")).toInt(), 64);
    EXPECT_EQ(seen->window.value(QStringLiteral("height")).toInt(), 64);
    EXPECT_TRUE(seen->topmost);
    EXPECT_FALSE(seen->window.value(QStringLiteral("active")).toBool());

    glow.moveTo({700.4, 500.6});
    EXPECT_TRUE(waitUntil([&] { return glowAt(probe, 700 + 5 - 32, 501 + 6 - 32); }));

    input.moveTo(700, 501);
    input.click(BTN_LEFT);
    ASSERT_TRUE(waitUntil([&] { return !below.presses.empty(); }));
    EXPECT_EQ(below.presses.front(), QPoint(700, 501) - *belowOrigin);

    glow.hide();
    EXPECT_TRUE(waitUntil([&] { return !glowSeen(probe); }));
    // Shown again where the pointer went while it was hidden.
    glow.moveTo({200, 150});
    glow.show(false);
    EXPECT_TRUE(waitUntil([&] { return glowAt(probe, 200 + 5 - 32, 150 + 6 - 32); }));
}

// On two outputs side by side, the surface is made anew on the output the pointer crossed to.
TEST(LayerGlowOverlayOnTwoOutputs, followsThePointerOntoTheOtherOutput) {
    KWinProbe probe;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QRect second = QGuiApplication::screens().at(1)->geometry();
    kwin::LayerGlowOverlay glow;
    glow.moveTo({300, 200});
    glow.show(false);
    ASSERT_TRUE(waitUntil([&] { return glowAt(probe, 300 + 5 - 32, 200 + 6 - 32); }));
    const QPoint there = second.topLeft() + QPoint(300, 200);
    glow.moveTo({double(there.x()), double(there.y())});
    EXPECT_TRUE(waitUntil([&] { return glowAt(probe, there.x() + 5 - 32, there.y() + 6 - 32); }));
    glow.moveTo({400, 250});
    EXPECT_TRUE(waitUntil([&] { return glowAt(probe, 400 + 5 - 32, 250 + 6 - 32); }));
}

} // namespace
} // namespace kvip::testing
