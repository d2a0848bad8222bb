// The portable parts every backend builds on: the handler list and the pointer monitors' list.

#include "kvip/platform/HandlerList.hpp"
#include "kvip/platform/PointerMonitorList.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kvip {
namespace {

TEST(HandlerList, handlersMayAddAndRemoveHandlersWhileTheyRun) {
    HandlerList<std::function<void()>> handlers;
    std::vector<std::string> calls;
    std::uint64_t second = 0, third = 0;
    handlers.add([&] {
        calls.push_back("first");
        handlers.remove(third); // a later one: not called this round
    });
    second = handlers.add([&] {
        calls.push_back("second");
        handlers.remove(second); // itself: kept alive until it returns
        handlers.add([&] { calls.push_back("added"); });
    });
    third = handlers.add([&] { calls.push_back("third"); });
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
    calls.clear();
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_FALSE(handlers.remove(second));
}

// Set by what the handler below owns when it is destroyed, and by the handler itself; kept
// outside the handler so that nothing of it is read after its removal.
bool ownedGone = false;
bool ownedGoneWhileRunning = false;

struct Owned {
    ~Owned() { ownedGone = true; }
};

// A handler that removes itself is still running: what it owns (a binding to its target, the
// target's state) must stay alive until it returns, and goes only then.
TEST(HandlerList, aHandlerThatRemovesItselfKeepsWhatItOwnsUntilItReturns) {
    HandlerList<std::function<void()>> handlers;
    std::uint64_t id = 0;
    id = handlers.add([&handlers, &id, owned = std::make_shared<Owned>()] {
        handlers.remove(id);
        ownedGoneWhileRunning = ownedGone;
    });
    ownedGone = false;
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_FALSE(ownedGoneWhileRunning);
    EXPECT_TRUE(ownedGone);
    EXPECT_TRUE(handlers.empty());
}

PointerEvent eventOf(PointerEventType type) {
    PointerEvent event;
    event.type = type;
    return event;
}

TEST(PointerMonitorList, EachMonitorGetsTheTypesOfItsMaskInTheOrderAdded) {
    PointerMonitorList monitors;
    std::vector<std::string> seen;
    const MonitorToken all = monitors.add(shakeEventMask, [&](const PointerEvent& event) {
        seen.push_back("all " + std::to_string(static_cast<int>(event.type)));
    });
    monitors.add(eventMaskBit(PointerEventType::leftMouseDown),
                 [&](const PointerEvent&) { seen.push_back("clicks"); });
    monitors.deliver(eventOf(PointerEventType::mouseMoved));
    monitors.deliver(eventOf(PointerEventType::leftMouseDown));
    monitors.deliver(eventOf(PointerEventType::scrollWheel));
    EXPECT_EQ(seen, (std::vector<std::string>{"all 5", "all 1", "clicks", "all 22"}));

    EXPECT_TRUE(monitors.remove(all));
    EXPECT_FALSE(monitors.remove(all));
    EXPECT_FALSE(monitors.empty());
    seen.clear();
    monitors.deliver(eventOf(PointerEventType::mouseMoved));
    EXPECT_TRUE(seen.empty());
}

TEST(PointerMonitorList, AMonitorMayRemoveItselfAndOthersWhileAnEventIsDelivered) {
    PointerMonitorList monitors;
    int first = 0, second = 0;
    MonitorToken own, other;
    own = monitors.add(shakeEventMask, [&](const PointerEvent&) {
        ++first;
        monitors.remove(own);
        monitors.remove(other);
    });
    other = monitors.add(shakeEventMask, [&](const PointerEvent&) { ++second; });
    monitors.deliver(eventOf(PointerEventType::mouseMoved));
    monitors.deliver(eventOf(PointerEventType::mouseMoved));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(monitors.empty());
}

} // namespace
} // namespace kvip
