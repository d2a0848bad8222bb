// The real kvip-ai on a headless KWin under Wayland with KWin's permission checks on: shakes
// open and raise applications, the glow shows in KWin's overlay layer and lets clicks through,
// the tray switch stops it, it lives through KWin restarting, and a copy without its grant says
// what it lacks.

#include "KWinSession.hpp"
#include "StatusNotifierTray.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QFile>
#include <atomic>
#include <thread>

namespace kvip::e2e::kwin {
namespace {

using testing::waitUntil;

StoredAction opens(std::string modifier, std::string id) {
    return StoredAction{std::move(modifier), std::nullopt, std::move(id)};
}

// What a copy of the program says in its settings window when KWin did not grant it.
const QString missingGrant = QStringLiteral("Kvip AI mangler KWins tilladelse");

bool anyCaptionContains(const std::vector<KWinWindow>& windows, const QString& text) {
    for (const KWinWindow& window : windows)
        if (QString::fromStdString(window.caption).contains(text))
            return true;
    return false;
}

class Shakes : public OnKWin {};

TEST_F(Shakes, OpenThenRaiseWithoutASecondCopyAndTheOptionActionOpensItsOwn) {
    session::writeSettings(
        Settings::withActions({opens("none", alphaID), opens("option", betaID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady());

    ASSERT_TRUE(shakeUntilActive(alphaID)) << "active: " << activeApp().value_or("?");
    const int alpha = activePid();
    EXPECT_EQ(windowProcesses(alphaID), std::vector<int>{alpha});

    ASSERT_TRUE(startInFront(gammaID)) << "active: " << activeApp().value_or("?");
    ASSERT_TRUE(shakeUntilActive(alphaID)) << "active: " << activeApp().value_or("?");
    EXPECT_EQ(activePid(), alpha);
    settle();
    EXPECT_EQ(windowProcesses(alphaID), std::vector<int>{alpha});

    ASSERT_TRUE(shakeUntilActive(betaID, {leftAltKey})) << "active: " << activeApp().value_or("?");
    settle();
    EXPECT_EQ(windowProcesses(alphaID), std::vector<int>{alpha});
    EXPECT_EQ(windowProcesses(betaID).size(), 1u);
    EXPECT_TRUE(kvip.running());
    // With its grant the program has nothing to say about what it lacks.
    EXPECT_FALSE(anyCaptionContains(windows(), missingGrant));
}

TEST_F(Shakes, NothingHappensWhileAnIgnoredApplicationIsInFront) {
    session::writeSettings(Settings::withActions({opens("none", alphaID)}).ignoring({gammaID}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    ASSERT_TRUE(startInFront(gammaID)) << "active: " << activeApp().value_or("?");
    shake();
    settle();
    EXPECT_EQ(activeApp(), gammaID);
    EXPECT_TRUE(windowProcesses(alphaID).empty());
    EXPECT_TRUE(kvip.running());
}

class Glow : public OnKWin {
protected:
    // Moves the app's window to `frame` through KWin's scripting.
    bool place(const std::string& appID, const QRect& frame) {
        return onWindowOf(appID, "w.frameGeometry = {x: " + std::to_string(frame.x()) +
                                     ", y: " + std::to_string(frame.y()) +
                                     ", width: " + std::to_string(frame.width()) +
                                     ", height: " + std::to_string(frame.height()) + "}");
    }
};

// The program's overlay and the pointer, read in one go.
struct GlowAtPointer {
    std::optional<QRect> overlay;
    QPoint pointer;
};

TEST_F(Glow, TheOverlayFollowsThePointerInKWinsOverlayLayerAndLetsClicksThrough) {
    // An action without an application: nothing opens, so only the glow and the click count.
    session::writeSettings(Settings::withActions({StoredAction{}}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    // Gamma under the whole band the wave crosses, Beta in front of it in a corner outside it.
    ASSERT_TRUE(startInFront(gammaID));
    ASSERT_TRUE(startInFront(betaID));
    ASSERT_TRUE(place(gammaID, QRect(0, 200, 1280, 600)));
    ASSERT_TRUE(place(betaID, QRect(0, 0, 400, 150)));
    ASSERT_TRUE(bringToFront(betaID));

    const auto glowNow = [&] {
        GlowAtPointer now;
        const auto seen = kwin.evaluate(
            "({pointer: [workspace.cursorPos.x, workspace.cursorPos.y], overlays: "
            "workspace.windowList().filter(w => w.pid === " +
            std::to_string(kvip.pid()) + " && w.layer === " + std::to_string(kwinOverlayLayer) +
            ").map(w => [w.frameGeometry.x, w.frameGeometry.y, w.frameGeometry.width,"
            " w.frameGeometry.height])})");
        if (!seen || !seen->contains("pointer"))
            return now;
        now.pointer = QPoint((*seen)["pointer"][0].get<int>(), (*seen)["pointer"][1].get<int>());
        for (const auto& frame : (*seen)["overlays"])
            now.overlay = QRect(int(frame[0].get<double>()), int(frame[1].get<double>()),
                                int(frame[2].get<double>()), int(frame[3].get<double>()));
        return now;
    };
    EXPECT_FALSE(glowNow().overlay) << "an overlay before any shake";

    // A long wave on a thread (and a connection) of its own, while this one looks.
    WaveStyle style = humanShake(125);
    style.strokes = 40;
    const auto steps = wave(style, random);
    input->moveTo(centreX, centreY);
    input->sync();
    std::atomic<bool> waving{true};
    std::thread waver([&] {
        if (auto hand = FakeInput::open())
            hand->play(steps);
        waving = false;
    });
    std::optional<GlowAtPointer> seen;
    while (waving && !seen) {
        const GlowAtPointer now = glowNow();
        // It follows the pointer batch by batch: at most a few frames behind a fast wave.
        if (now.overlay && now.overlay
                               ->adjusted(-now.overlay->width(), -now.overlay->height(),
                                          now.overlay->width(), now.overlay->height())
                               .contains(now.pointer))
            seen = now;
    }
    bool clickedThrough = false;
    if (seen) {
        // A click where the glow is: the window below it takes it and comes forward.
        input->click(leftButton);
        input->sync();
        clickedThrough = waitUntil([&] { return activeApp() == gammaID; }, 5000);
    }
    waver.join();
    ASSERT_TRUE(seen) << "no overlay of the program at the pointer during the shake";
    EXPECT_TRUE(clickedThrough) << "the click under the glow did not reach the window below; "
                                   "active: "
                                << activeApp().value_or("?");
    EXPECT_TRUE(kvip.running());
}

class Tray : public OnKWin {};

TEST_F(Tray, TheSwitchInTheTrayMenuStopsShakes) {
    session::writeSettings(Settings::withActions({opens("none", alphaID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    std::optional<QString> item;
    ASSERT_TRUE(waitUntil([&] { return (item = tray::item()).has_value(); }, patienceMs))
        << "no tray item registered with the watcher";
    std::optional<QStringList> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = tray::menuLabels(*item)).has_value(); }));
    EXPECT_TRUE(menu->contains(QStringLiteral("kvip → Alpha"))) << menu->join('|').toStdString();
    EXPECT_TRUE(menu->contains(QStringLiteral("Aktiv · lytter efter shake")))
        << menu->join('|').toStdString();

    ASSERT_TRUE(tray::clickMenuRow(*item, QStringLiteral("Aktiv")));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = tray::menuLabels(*item);
            return now && now->contains(QStringLiteral("Slået fra"));
        },
        patienceMs))
        << tray::menuLabels(*item).value_or(QStringList()).join('|').toStdString()
        << kvip.errorOutput().toStdString();
    EXPECT_TRUE(waitUntil(
        [] {
            const auto enabled = session::readSettings()["values"]["enabled"]["bool"];
            return enabled.is_boolean() && !enabled.get<bool>();
        },
        patienceMs));
    shake();
    settle();
    EXPECT_TRUE(windowProcesses(alphaID).empty());
    EXPECT_TRUE(kvip.running());
}

class Restart : public OnKWin {};

TEST_F(Restart, AfterKWinRestartsTheProgramLoadsItsScriptAgainAndShakesWork) {
    session::writeSettings(Settings::withActions({opens("none", alphaID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    ASSERT_TRUE(shakeUntilActive(alphaID)) << "active: " << activeApp().value_or("?");
    endApps({alphaID});
    ASSERT_TRUE(waitUntil([&] { return windowProcesses(alphaID).empty(); }, patienceMs));

    ASSERT_TRUE(restartKWin());
    ASSERT_TRUE(kvip.running()) << kvip.errorOutput().toStdString();
    EXPECT_TRUE(shakeUntilActive(alphaID)) << "active: " << activeApp().value_or("?") << "\n"
                                           << kvip.errorOutput().toStdString();
    EXPECT_EQ(windowProcesses(alphaID).size(), 1u);
    EXPECT_TRUE(kvip.running());
}

// The build tree's program where no desktop entry grants it KWin's restricted interfaces (the
// fixture runs this group without --program): it says so in its settings window.
class WithoutGrant : public OnKWin {};

TEST_F(WithoutGrant, TheSettingsWindowSaysWhatTheProgramLacks) {
    session::writeSettings(Settings::withActions({opens("none", alphaID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    std::vector<KWinWindow> seen;
    EXPECT_TRUE(
        waitUntil([&] { return anyCaptionContains(seen = windows(), missingGrant); }, patienceMs))
        << "no window says what is missing";
    EXPECT_TRUE(anyCaptionContains(seen, QStringLiteral("Kvip AI")));
    EXPECT_TRUE(kvip.running());
    const QString log = kvip.errorOutput();
    EXPECT_TRUE(log.contains(QStringLiteral("Kvip AI: KWin giver ikke"))) << log.toStdString();
}

} // namespace
} // namespace kvip::e2e::kwin
