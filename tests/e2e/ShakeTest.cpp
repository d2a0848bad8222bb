// A real shake on a real X server opens the application tied to the held modifiers.

#include "Fixture.hpp"

namespace kvip::e2e {

namespace {

// With the defaults, tie(app) gives the action for a shake with nothing held: modifier "none" and
// no key code.
StoredAction tie(const TestApp& app, std::string modifier = "none",
                 std::optional<int> keyCode = std::nullopt) {
    return {std::move(modifier), keyCode, app.id.toStdString()};
}

// Stored in the action that the Alt+M shake has to match; the test presses that key by its name,
// "m", not by this number.
constexpr int keyCodeM = 46;

} // namespace

using Shake = EndToEnd;

TEST_F(Shake, OpensTheAppThenBringsItBackWithoutASecondProcess) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-test-none"));
    const TestApp other = session::installTestApp(QStringLiteral("kvip-test-other"));
    session::writeSettings(Settings::withActions({tie(app)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    shake(125);
    // Has to be an ASSERT: front() on the next line needs a non-empty list.
    ASSERT_TRUE(waitUntil([&] { return app.pids().size() == 1; })) << "the app was not started";
    const qint64 pid = app.pids().front().toLongLong();
    EXPECT_TRUE(waitUntilActive(pid)) << "its window did not become active";

    // Has no action of its own and only takes the front. Without it, the second wait for pid could
    // pass because the app had never left the front.
    const auto otherProcess = session::startTestApp(other);
    ASSERT_TRUE(waitUntilActive(otherProcess->processId())) << "another window in front";

    shake(1000);
    EXPECT_TRUE(waitUntilActive(pid)) << "the running app was not brought back";
    // Gives a wrongly started second process time to show up before the count is read.
    settle(500);
    EXPECT_EQ(app.pids().size(), 1) << "a second process was started";
}

// A settings file edited by hand may name the entry by its file name.
TEST_F(Shake, AnActionWrittenWithTheDesktopSuffixOpensItsApp) {
    const TestApp app = session::installTestApp(QStringLiteral("kvip-test-suffix"));
    session::writeSettings(Settings::withActions(
        {StoredAction{"none", std::nullopt, app.id.toStdString() + ".desktop"}}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    shake(125);
    ASSERT_TRUE(waitUntil([&] { return app.pids().size() == 1; })) << "the app was not started";
    EXPECT_TRUE(waitUntilActive(app.pids().front().toLongLong()));
}

TEST_F(Shake, ModifiersChooseTheAction) {
    const TestApp plain = session::installTestApp(QStringLiteral("kvip-test-plain"));
    const TestApp option = session::installTestApp(QStringLiteral("kvip-test-option"));
    const TestApp optionM = session::installTestApp(QStringLiteral("kvip-test-option-m"));
    session::writeSettings(Settings::withActions(
        {tie(plain), tie(option, "option"), tie(optionM, "option", keyCodeM)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    {
        // The block limits the hold to this one shake, so Alt is not still down during the checks
        // and the shakes that follow.
        input::Held alt({QStringLiteral("Alt_L")});
        shake(1000);
    }
    ASSERT_TRUE(waitUntil([&] { return option.pids().size() == 1; })) << "Alt: option app";
    EXPECT_TRUE(waitUntilActive(option.pids().front().toLongLong()));

    {
        // Alt is down here too, so only the added M tells this action from the previous one. If
        // the key were disregarded, optionM would not start and the wait below would fail.
        input::Held altM({QStringLiteral("Alt_L"), QStringLiteral("m")});
        shake(125);
    }
    ASSERT_TRUE(waitUntil([&] { return optionM.pids().size() == 1; })) << "Alt+M: option + M app";
    EXPECT_TRUE(waitUntilActive(optionM.pids().front().toLongLong()));

    // Neither set has an action: Shift is tied to nothing, and Alt with Control must not fall back
    // to the Alt action.
    for (const QStringList& keys :
         {QStringList{QStringLiteral("Shift_L")},
          QStringList{QStringLiteral("Alt_L"), QStringLiteral("Control_L")}}) {
        input::Held held(keys);
        shake(125);
        settle(1100); // past the cooldown, so the next shake counts on its own
    }
    settle();
    // Covers the whole test: plain is tied to "none", so none of the four shakes, each made with a
    // key held, may have started it.
    EXPECT_TRUE(plain.pids().isEmpty()) << "Shift or two modifiers opened the plain app";
    EXPECT_EQ(option.pids().size(), 1);
    EXPECT_EQ(optionM.pids().size(), 1);
}

} // namespace kvip::e2e
