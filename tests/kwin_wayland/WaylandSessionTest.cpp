// The program's own Wayland connection on a real KWin that grants it the restricted interfaces:
// the held modifiers from keys injected into KWin, and an activation token that focuses the
// window it launches.
#include "kvip/kwin/WaylandSession.hpp"

#include "FakeInput.hpp"
#include "KWinProbe.hpp"
#include "KeyStateModifiers.hpp"
#include "TestClient.hpp"
#include "TestLog.hpp"
#include "keystate-client-protocol.h"
#include "kvip/platform/ModifierFlags.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <vector>

namespace kvip::testing {
namespace {

using kwin::WaylandSession;
using ::testing::IsEmpty;

struct KeyFlag {
    std::uint32_t key;
    std::uint64_t flags;
};

// Each key KeyState reports, through the keysym it stands for, as on X11.
TEST(KeyStateMapping, eachKeyGivesTheFlagOfItsKeysym) {
    const std::vector<KeyFlag> cases = {
        {ORG_KDE_KWIN_KEYSTATE_KEY_SHIFT, ModifierFlag::shift},
        {ORG_KDE_KWIN_KEYSTATE_KEY_CONTROL, ModifierFlag::control},
        {ORG_KDE_KWIN_KEYSTATE_KEY_ALT, ModifierFlag::option},
        {ORG_KDE_KWIN_KEYSTATE_KEY_ALTGR, ModifierFlag::option},
        {ORG_KDE_KWIN_KEYSTATE_KEY_META, ModifierFlag::command},
        {ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK, ModifierFlag::capsLock},
        {ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK, 0},
        {ORG_KDE_KWIN_KEYSTATE_KEY_SCROLLLOCK, 0},
        {99, 0},
    };
    for (const KeyFlag& each : cases)
        EXPECT_EQ(kwin::modifierFlagOfKeyStateKey(each.key), each.flags) << "key " << each.key;
}

TEST(WaylandSessionGranted, getsTheRestrictedInterfacesAndTheModifiers) {
    TestLog log;
    WaylandSession session(log);
    EXPECT_TRUE(session.connected());
    EXPECT_TRUE(session.restrictedInterfacesGranted());
    EXPECT_TRUE(session.modifiersKnown());
    EXPECT_EQ(session.modifierFlags(), 0u);
    EXPECT_THAT(log.lines, IsEmpty());
}

struct HeldKeys {
    const char* name;
    std::vector<std::uint32_t> keys; // evdev codes, pressed in this order
    std::uint64_t flags;
};

class WaylandSessionModifiers : public ::testing::TestWithParam<HeldKeys> {};

// The session's keyboard layout is Danish: the right Alt key is AltGr.
INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandSessionModifiers,
    ::testing::Values(HeldKeys{"Shift", {KEY_LEFTSHIFT}, ModifierFlag::shift},
                      HeldKeys{"RightShift", {KEY_RIGHTSHIFT}, ModifierFlag::shift},
                      HeldKeys{"Control", {KEY_LEFTCTRL}, ModifierFlag::control},
                      HeldKeys{"Alt", {KEY_LEFTALT}, ModifierFlag::option},
                      HeldKeys{"AltGr", {KEY_RIGHTALT}, ModifierFlag::option},
                      HeldKeys{"Meta", {KEY_LEFTMETA}, ModifierFlag::command},
                      HeldKeys{"ControlAlt",
                               {KEY_LEFTCTRL, KEY_LEFTALT},
                               ModifierFlag::control | ModifierFlag::option},
                      HeldKeys{"ShiftMeta",
                               {KEY_LEFTSHIFT, KEY_LEFTMETA},
                               ModifierFlag::shift | ModifierFlag::command}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(WaylandSessionModifiers, heldKeysGiveTheirFlagsUntilReleased) {
    TestLog log;
    WaylandSession session(log);
    FakeInput input;
    ASSERT_TRUE(input.available());
    for (std::uint32_t key : GetParam().keys)
        input.key(key, true);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == GetParam().flags; }))
        << "held: " << session.modifierFlags();
    for (auto key = GetParam().keys.rbegin(); key != GetParam().keys.rend(); ++key)
        input.key(*key, false);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == 0; }))
        << "after release: " << session.modifierFlags();
}

TEST(WaylandSessionLocks, capsLockCountsWhileLocked) {
    TestLog log;
    WaylandSession session(log);
    FakeInput input;
    ASSERT_TRUE(input.available());
    input.tap(KEY_CAPSLOCK);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == ModifierFlag::capsLock; }));
    input.tap(KEY_CAPSLOCK);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == 0; }));
}

// Another program's window is in front; the window launched with the token becomes the active
// one. (KWin 6.3 also focuses a new window without a token at its default focus stealing
// prevention, and focuses neither at "extreme", so the focus alone does not tell the token's
// effect; the token's being granted does.)
TEST(WaylandSessionGranted, anActivationTokenFocusesTheLaunchedWindow) {
    TestLog log;
    WaylandSession session(log);
    KWinProbe probe;
    TestClient front(QStringLiteral("kvip-test-front"));
    ASSERT_TRUE(front.started());
    ASSERT_TRUE(waitUntil([&] { return windowOfApp(probe, QStringLiteral("kvip-test-front")); }));
    ASSERT_TRUE(waitUntil([&] {
        probe.activate(QStringLiteral("kvip-test-front"));
        const auto window = windowOfApp(probe, QStringLiteral("kvip-test-front"));
        return window && window->value(QStringLiteral("active")).toBool();
    }));

    std::optional<std::string> token;
    session.requestActivationToken("kvip-test-launched",
                                   [&](std::string answer) { token = std::move(answer); });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    ASSERT_FALSE(token->empty());
    EXPECT_NE(*token, "not-granted-666");

    TestClient launched(QStringLiteral("kvip-test-launched"), QString::fromStdString(*token));
    ASSERT_TRUE(launched.started());
    EXPECT_TRUE(waitUntil([&] {
        const auto window = windowOfApp(probe, QStringLiteral("kvip-test-launched"));
        return window && window->value(QStringLiteral("active")).toBool();
    }));
    EXPECT_THAT(log.lines, IsEmpty());
}

} // namespace
} // namespace kvip::testing
