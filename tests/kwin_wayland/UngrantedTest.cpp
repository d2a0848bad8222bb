// The program's own Wayland connection on a real KWin whose desktop entries do not grant this
// binary the restricted interfaces.
#include "KWinProbe.hpp"
#include "TestClient.hpp"
#include "TestLog.hpp"
#include "kvip/kwin/WaylandSession.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kvip::testing {
namespace {

using kwin::WaylandSession;
using ::testing::HasSubstr;

TEST(WaylandSessionUngranted, knowsNoModifiers) {
    TestLog log;
    WaylandSession session(log);
    EXPECT_TRUE(session.connected());
    EXPECT_FALSE(session.restrictedInterfacesGranted());
    EXPECT_FALSE(session.modifiersKnown());
    EXPECT_EQ(session.modifierFlags(), 0u);
}

// With another program's window in front, KWin refuses a token to a program without the grant;
// the refusal is no token, logged once.
TEST(WaylandSessionUngranted, getsNoActivationTokenAndSaysSoOnce) {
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
    std::vector<std::string> tokens;
    for (int attempt = 0; attempt < 2; ++attempt) {
        session.requestActivationToken("kvip-test-launched",
                                       [&](std::string token) { tokens.push_back(token); });
        ASSERT_TRUE(waitUntil([&] { return tokens.size() == std::size_t(attempt + 1); }));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines.front(), HasSubstr("aktiveringstoken"));
}

} // namespace
} // namespace kvip::testing
