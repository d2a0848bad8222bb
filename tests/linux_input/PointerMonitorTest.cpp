#include "X11Session.hpp"
#include "kvip/linux/ServerTime.hpp"
#include "kvip/linux/XInputPointerMonitors.hpp"
#include "kvip/platform/ModifierFlags.hpp"

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace kvip::x11::test {
namespace {

using namespace std::chrono_literals;
using kvip::testing::PointerPosition;
using kvip::testing::XTestDriver;

class PointerMonitorTest : public X11Session {
protected:
    void SetUp() override {
        X11Session::SetUp();
        monitors = std::make_unique<XInputPointerMonitors>(*connection, 1.0);
        ASSERT_TRUE(monitors->available());
        token = monitors->addGlobalMonitor(
            shakeEventMask, [this](const PointerEvent& event) { events.push_back(event); });
        ASSERT_TRUE(token);
        screen = driver->screenSize();
    }

    void TearDown() override { runCommand("setxkbmap", {"-layout", "us"}); }

    // Moves by each step, one at a time, and returns where the server put the pointer after
    // each: what the samples must say. Promptly: each event is handled before the next move;
    // else they pile up unhandled until the end, as when the program is busy.
    enum class Handling { prompt, backlog };
    std::vector<PointerPosition> moveAndRecord(const std::vector<PointerPosition>& steps,
                                               Handling handling = Handling::prompt) {
        std::vector<PointerPosition> truth;
        for (const PointerPosition& step : steps) {
            driver->moveRelative(step.x, step.y);
            truth.push_back(driver->pointerPosition());
            if (handling == Handling::prompt)
                EXPECT_TRUE(waitForEvents(events.size() + 1));
            else
                std::this_thread::sleep_for(2ms);
        }
        return truth;
    }

    // Places the pointer and waits until the monitor has seen it there.
    void place(int x, int y) {
        // Two moves, as a move to where the pointer already is makes no event.
        driver->moveTo(x - 1, y);
        driver->moveTo(x, y);
        ASSERT_TRUE(waitUntil([&] {
            return !events.empty() && events.back().location == Point{double(x), double(y)};
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(PointerPositionGap));
        deliverPendingEvents();
        events.clear();
    }

    bool waitForEvents(std::size_t count) const {
        return waitUntil([&] { return events.size() >= count; });
    }

    // The modifier flags of a move made while `keys` are held (none when no move arrives).
    std::optional<std::uint64_t> flagsWhileHolding(const std::vector<const char*>& keys) {
        for (const char* key : keys)
            if (!driver->keyDown(key)) {
                ADD_FAILURE() << key;
                return std::nullopt;
            }
        events.clear();
        driver->moveRelative(1, 0);
        const bool moved = waitForEvents(1);
        for (const char* key : keys)
            driver->keyUp(key);
        return moved ? std::optional(events[0].modifierFlags) : std::nullopt;
    }

    void expectSamplesAt(const std::vector<PointerPosition>& truth, const char* what) {
        ASSERT_TRUE(waitForEvents(truth.size())) << what << ": " << events.size() << " samples";
        ASSERT_EQ(events.size(), truth.size()) << what;
        for (std::size_t i = 0; i < truth.size(); ++i) {
            EXPECT_EQ(events[i].type, PointerEventType::mouseMoved);
            EXPECT_EQ(events[i].pressedMouseButtons, 0u);
            // The server keeps a fraction of a pixel; the integer position is its floor.
            EXPECT_EQ(std::floor(events[i].location.x), truth[i].x) << what << " sample " << i;
            EXPECT_EQ(std::floor(events[i].location.y), truth[i].y) << what << " sample " << i;
        }
    }

    static std::vector<PointerPosition> repeated(PointerPosition step, int count) {
        return std::vector<PointerPosition>(static_cast<std::size_t>(count), step);
    }

    // Longer than a gesture's pause, so the next move starts a new gesture.
    static constexpr int PointerPositionGap = 150;

    std::unique_ptr<XInputPointerMonitors> monitors;
    std::optional<MonitorToken> token;
    std::vector<PointerEvent> events;
    PointerPosition screen;
};

TEST_F(PointerMonitorTest, samplesCarryThePositionOfTheirOwnEvent) {
    std::vector<PointerPosition> steps = repeated({9, 2}, 15); // fast enough to be accelerated
    const auto back = repeated({-14, -1}, 15);
    steps.insert(steps.end(), back.begin(), back.end());
    steps.push_back({1, 0}); // slow ones too
    steps.push_back({0, -1});
    for (Handling handling : {Handling::prompt, Handling::backlog}) {
        place(300, 300);
        expectSamplesAt(moveAndRecord(steps, handling),
                        handling == Handling::prompt ? "handled promptly" : "handled late");
    }
}

TEST_F(PointerMonitorTest, followsThePointerClampedAtTheScreenEdges) {
    place(screen.x - 40, 40);
    std::vector<PointerPosition> steps = repeated({12, -5}, 10);
    const auto back = repeated({-3, 2}, 5);
    steps.insert(steps.end(), back.begin(), back.end());
    expectSamplesAt(moveAndRecord(steps), "at the top right corner");
}

TEST_F(PointerMonitorTest, findsThePointerAgainAfterAWarp) {
    place(200, 200);
    expectSamplesAt(moveAndRecord(repeated({5, 0}, 5)), "before the warp");
    events.clear();
    // A warp makes no raw event: the next gesture must not start from the old position.
    ASSERT_EQ(runCommand("xdotool", {"mousemove", "700", "500"}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(PointerPositionGap));
    expectSamplesAt(moveAndRecord(repeated({-4, 3}, 5)), "after the warp");
}

TEST_F(PointerMonitorTest, followsAbsoluteMotion) {
    place(100, 100);
    std::vector<PointerPosition> truth;
    for (int i = 1; i <= 12; ++i) {
        driver->moveTo(100 + 17 * i, 100 + 5 * i);
        truth.push_back(driver->pointerPosition());
        ASSERT_TRUE(waitForEvents(truth.size()));
    }
    expectSamplesAt(truth, "absolute moves");
}

// The same XTEST device sends absolute and relative motion. After an absolute move, relative
// ones that pile up before they are handled must still be followed as movements from it.
TEST_F(PointerMonitorTest, relativeMotionAfterAnAbsoluteMoveIsMovementFromIt) {
    constexpr int x = 400, y = 300, dx = 2, k = 4;
    place(300, 300);
    driver->moveTo(x, y); // starts a gesture; the position is asked of the server
    ASSERT_TRUE(waitForEvents(1));
    std::vector<PointerPosition> truth{{x, y}};
    for (int i = 1; i <= k; ++i) {
        driver->moveRelative(dx, 0); // unhandled until all are sent: well within the gap
        truth.push_back(driver->pointerPosition());
    }
    for (int i = 1; i <= k; ++i)
        ASSERT_EQ(truth[static_cast<std::size_t>(i)], (PointerPosition{x + i * dx, y}))
            << "the server moved the pointer other than by the deltas sent";
    expectSamplesAt(truth, "relative after absolute");
}

TEST_F(PointerMonitorTest, timesAreServerTimesOnTheMonotonicClock) {
    place(400, 400);
    std::vector<XTestDriver::Step> steps(25, XTestDriver::Step{6, 0, 8ms});
    const double before = static_cast<double>(monotonicMilliseconds()) / 1000;
    const std::vector<std::int64_t> sent = driver->gesture(steps);
    ASSERT_TRUE(waitForEvents(steps.size()));
    const double after = static_cast<double>(monotonicMilliseconds()) / 1000;
    ASSERT_EQ(events.size(), steps.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_GE(events[i].timestamp, before - 0.002);
        EXPECT_LE(events[i].timestamp, after + 0.002);
        if (i > 0) {
            EXPECT_GE(events[i].timestamp, events[i - 1].timestamp) << "sample " << i;
        }
    }
    // Handled late, all at once: times taken on receipt would all be the same, while the server
    // times keep the pacing (whole milliseconds, stamped when a busy server got round to each
    // move, so only roughly).
    const double sentSpan = static_cast<double>(sent.back() - sent.front()) / 1e9;
    const double span = events.back().timestamp - events.front().timestamp;
    EXPECT_GE(span, 0.5 * sentSpan);
    EXPECT_LE(span, sentSpan + 0.1);
}

struct ButtonCase {
    int button;
    PointerEventType type;
    std::uint64_t pressedBits; // while held
};

TEST_F(PointerMonitorTest, buttonsAreClicksOrScrollingAndTrackedWhileHeld) {
    place(500, 250);
    const ButtonCase cases[] = {
        {1, PointerEventType::leftMouseDown, 0x1},   {3, PointerEventType::rightMouseDown, 0x2},
        {2, PointerEventType::otherMouseDown, 0x4},  {8, PointerEventType::otherMouseDown, 0x8},
        {9, PointerEventType::otherMouseDown, 0x10}, {4, PointerEventType::scrollWheel, 0},
        {5, PointerEventType::scrollWheel, 0},       {6, PointerEventType::scrollWheel, 0},
        {7, PointerEventType::scrollWheel, 0},
    };
    for (const ButtonCase& c : cases) {
        events.clear();
        driver->buttonDown(c.button);
        ASSERT_TRUE(waitForEvents(1)) << "button " << c.button;
        EXPECT_EQ(events[0].type, c.type) << "button " << c.button;
        EXPECT_EQ(events[0].location, (Point{500, 250})) << "button " << c.button;
        EXPECT_EQ(events[0].pressedMouseButtons, c.pressedBits) << "button " << c.button;
        driver->buttonUp(c.button);
        deliverPendingEvents();
        EXPECT_EQ(events.size(), 1u) << "a release is no event";
        // Released: the next movement carries no button.
        driver->moveRelative(1, 0);
        driver->moveRelative(-1, 0);
        ASSERT_TRUE(waitForEvents(3)) << "button " << c.button;
        EXPECT_EQ(events[1].pressedMouseButtons, 0u) << "button " << c.button;
        EXPECT_EQ(events[2].pressedMouseButtons, 0u) << "button " << c.button;
    }
}

TEST_F(PointerMonitorTest, dragIsMovementWithAButtonHeld) {
    place(300, 500);
    driver->buttonDown(1);
    driver->buttonDown(3);
    const auto truth = moveAndRecord(repeated({7, 0}, 6));
    driver->buttonUp(3);
    driver->buttonUp(1);
    ASSERT_TRUE(waitForEvents(8)) << events.size();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].type, PointerEventType::leftMouseDown);
    EXPECT_EQ(events[1].type, PointerEventType::rightMouseDown);
    for (std::size_t i = 2; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, PointerEventType::mouseMoved);
        EXPECT_EQ(events[i].location.x, truth[i - 2].x);
        EXPECT_EQ(events[i].pressedMouseButtons, 0x3u) << "sample " << i;
    }
    driver->moveRelative(1, 0);
    ASSERT_TRUE(waitForEvents(9));
    EXPECT_EQ(events[8].pressedMouseButtons, 0u) << "both released";
}

struct ModifierCase {
    std::vector<const char*> keys;
    std::uint64_t flags;
};

TEST_F(PointerMonitorTest, samplesCarryTheHeldModifiers) {
    place(640, 400);
    using namespace ModifierFlag;
    const ModifierCase cases[] = {
        {{}, 0},
        {{"Alt_L"}, option},
        {{"Super_L"}, command},
        {{"Control_L"}, control},
        {{"Shift_L"}, shift},
        {{"Alt_R"}, option},
        {{"Control_R", "Shift_R"}, control | shift},
        {{"Alt_L", "Super_L", "Control_L", "Shift_L"}, option | command | control | shift},
    };
    for (const ModifierCase& c : cases) {
        EXPECT_EQ(flagsWhileHolding(c.keys), c.flags) << (c.keys.empty() ? "none" : c.keys[0]);
        events.clear();
        driver->moveRelative(-1, 0);
        ASSERT_TRUE(waitForEvents(1));
        EXPECT_EQ(events[0].modifierFlags, 0u) << "after releasing";
    }
}

TEST_F(PointerMonitorTest, altGrCountsAsOption) {
    place(640, 400);
    using namespace ModifierFlag;
    // On these layouts the right Alt key is AltGr (ISO_Level3_Shift, on Mod5).
    for (const char* layout : {"dk", "de"}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(runCommand("setxkbmap", {"-layout", layout}).ok());
        deliverPendingEvents();
        const ModifierCase cases[] = {{{"ISO_Level3_Shift"}, option},
                                      {{"ISO_Level3_Shift", "Control_L"}, option | control},
                                      {{"Alt_L"}, option}};
        for (const ModifierCase& c : cases)
            EXPECT_EQ(flagsWhileHolding(c.keys), c.flags) << c.keys[0];
    }
}

TEST_F(PointerMonitorTest, capsLockIsReportedWhileLocked) {
    place(640, 400);
    driver->keyDown("Caps_Lock");
    driver->keyUp("Caps_Lock");
    driver->moveRelative(1, 0);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events[0].modifierFlags, ModifierFlag::capsLock);
    driver->keyDown("Caps_Lock");
    driver->keyUp("Caps_Lock");
    events.clear();
    driver->moveRelative(1, 0);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events[0].modifierFlags, 0u);
}

TEST_F(PointerMonitorTest, altAndSuperFollowTheModifierMap) {
    place(640, 400);
    // Move Alt to Mod3 and Super to Mod2, where no default map has them.
    ASSERT_EQ(
        runCommand("xmodmap", {"-e", "clear mod1", "-e", "clear mod2", "-e", "clear mod3", "-e",
                               "clear mod4", "-e", "add mod3 = Alt_L", "-e", "add mod2 = Super_L"})
            .exitCode,
        0);
    deliverPendingEvents();
    const ModifierCase cases[] = {{{"Alt_L"}, ModifierFlag::option},
                                  {{"Super_L"}, ModifierFlag::command}};
    for (const ModifierCase& c : cases)
        EXPECT_EQ(flagsWhileHolding(c.keys), c.flags) << c.keys[0];
}

TEST_F(PointerMonitorTest, monitorsGetOnlyTheirEventTypes) {
    place(250, 250);
    std::vector<PointerEventType> clicks;
    const auto clickToken = monitors->addGlobalMonitor(
        eventMaskBit(PointerEventType::leftMouseDown),
        [&](const PointerEvent& event) { clicks.push_back(event.type); });
    ASSERT_TRUE(clickToken);
    driver->moveRelative(3, 0);
    driver->click(1);
    driver->click(3);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(clicks, std::vector<PointerEventType>{PointerEventType::leftMouseDown});

    monitors->removeMonitor(*clickToken);
    driver->click(1);
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(clicks.size(), 1u);

    monitors->removeMonitor(*token);
    driver->moveRelative(3, 0);
    deliverPendingEvents();
    EXPECT_EQ(events.size(), 4u) << "no monitor, no events";
}

TEST_F(PointerMonitorTest, mouseLocationIsThePointerPosition) {
    place(321, 234);
    EXPECT_EQ(monitors->mouseLocation(), (Point{321, 234}));
    ASSERT_EQ(runCommand("xdotool", {"mousemove", "600", "123"}).exitCode, 0);
    EXPECT_EQ(monitors->mouseLocation(), (Point{600, 123}));
    XInputPointerMonitors scaled(*connection, 2.0);
    EXPECT_EQ(scaled.mouseLocation(), (Point{300, 61.5}));
}

} // namespace
} // namespace kvip::x11::test
