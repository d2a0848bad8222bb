// The program's own Wayland connection on a real KWin whose desktop entries do not grant this
// binary the restricted interfaces.
#include "FreshSession.hpp"
#include "KWinWindows.hpp"
#include "TestClient.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/kwin/WaylandSession.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kvip::testing {
namespace {

using fakes::FakeSystemLog;
using kwin::WaylandSession;
using ::testing::HasSubstr;

TEST(WaylandSessionUngranted, knowsNoModifiers) {
    expectFreshSession(false);
}

// With another program's window in front, KWin refuses a token to a program without the grant;
// the refusal is no token, logged once.
TEST(WaylandSessionUngranted, getsNoActivationTokenAndSaysSoOnce) {
    FakeSystemLog log;
    WaylandSession session(log);
    KWinScripting kwin;
    TestClient front(frontApp);
    ASSERT_TRUE(front.started());
    ASSERT_TRUE(bringToFront(kwin, frontApp, waitLimitMs));
    std::vector<std::string> tokens;
    for (int attempt = 0; attempt < 2; ++attempt) {
        session.requestActivationToken(launchedApp,
                                       [&](std::string token) { tokens.push_back(token); });
        ASSERT_TRUE(waitUntil([&] { return tokens.size() == std::size_t(attempt + 1); }));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines.front(), HasSubstr("aktiveringstoken"));
}

} // namespace
} // namespace kvip::testing
