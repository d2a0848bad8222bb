// The program's own Wayland connection on a real KWin that grants it the restricted interfaces:
// the held modifiers from keys injected into KWin, and an activation token that focuses the
// window it launches.
#include "kvip/kwin/WaylandSession.hpp"

#include "FakeInput.hpp"
#include "FreshSession.hpp"
#include "KWinWindows.hpp"
#include "KeyStateModifiers.hpp"
#include "TestClient.hpp"
#include "keystate-client-protocol.h"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/platform/ModifierFlags.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <vector>

namespace kvip::testing {
namespace {

using fakes::FakeSystemLog;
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
    EXPECT_THAT(expectFreshSession(true), IsEmpty());
}

struct KeysCase {
    const char* name;
    std::vector<std::uint32_t> keys; // evdev codes, pressed in this order
    std::uint64_t flags;
};

class WaylandSessionModifiers : public ::testing::TestWithParam<KeysCase> {};

// The session's keyboard layout is Danish: the right Alt key is AltGr.
INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandSessionModifiers,
    ::testing::Values(KeysCase{"Shift", {KEY_LEFTSHIFT}, ModifierFlag::shift},
                      KeysCase{"RightShift", {KEY_RIGHTSHIFT}, ModifierFlag::shift},
                      KeysCase{"Control", {KEY_LEFTCTRL}, ModifierFlag::control},
                      KeysCase{"Alt", {KEY_LEFTALT}, ModifierFlag::option},
                      KeysCase{"AltGr", {KEY_RIGHTALT}, ModifierFlag::option},
                      KeysCase{"Meta", {KEY_LEFTMETA}, ModifierFlag::command},
                      KeysCase{"ControlAlt",
                               {KEY_LEFTCTRL, KEY_LEFTALT},
                               ModifierFlag::control | ModifierFlag::option},
                      KeysCase{"ShiftMeta",
                               {KEY_LEFTSHIFT, KEY_LEFTMETA},
                               ModifierFlag::shift | ModifierFlag::command}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(WaylandSessionModifiers, heldKeysGiveTheirFlagsUntilReleased) {
    FakeSystemLog log;
    WaylandSession session(log);
    std::string error;
    const auto input = FakeInput::open(&error);
    ASSERT_TRUE(input) << error;
    {
        const HeldKeys held(*input, GetParam().keys);
        EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == GetParam().flags; }))
            << "held: " << session.modifierFlags();
    }
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == 0; }))
        << "after release: " << session.modifierFlags();
}

TEST(WaylandSessionLocks, capsLockCountsWhileLocked) {
    FakeSystemLog log;
    WaylandSession session(log);
    std::string error;
    const auto input = FakeInput::open(&error);
    ASSERT_TRUE(input) << error;
    input->tap(KEY_CAPSLOCK);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == ModifierFlag::capsLock; }));
    input->tap(KEY_CAPSLOCK);
    EXPECT_TRUE(waitUntil([&] { return session.modifierFlags() == 0; }));
}

// Another program's window is in front; the window launched with the token becomes the active
// one. (KWin 6.3 focuses a new window without a token too, even at the fixture's focus stealing
// prevention "high", and focuses neither at "extreme", so the focus alone does not tell the
// token's effect; the token's being granted does.)
TEST(WaylandSessionGranted, anActivationTokenFocusesTheLaunchedWindow) {
    FakeSystemLog log;
    WaylandSession session(log);
    KWinScripting kwin;
    TestClient front(frontApp);
    ASSERT_TRUE(front.started());
    ASSERT_TRUE(bringToFront(kwin, frontApp, waitLimitMs));

    std::optional<std::string> token;
    session.requestActivationToken(launchedApp,
                                   [&](std::string answer) { token = std::move(answer); });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    ASSERT_FALSE(token->empty());
    EXPECT_NE(*token, "not-granted-666");

    TestClient launched(launchedApp, *token);
    ASSERT_TRUE(launched.started());
    EXPECT_TRUE(waitUntil([&] { return activeApp(kwin) == launchedApp; }));
    EXPECT_THAT(log.lines, IsEmpty());
}

} // namespace
} // namespace kvip::testing
