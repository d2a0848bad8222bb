#pragma once

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/kwin/WaylandSession.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvip::testing {

// A new connection of the program's: connected, with the restricted interfaces and so the held
// modifiers as far as KWin `granted` them, none held yet. Returns the lines it logged.
inline std::vector<std::string> expectFreshSession(bool granted) {
    fakes::FakeSystemLog log;
    const kwin::WaylandSession session(log);
    EXPECT_TRUE(session.connected());
    EXPECT_EQ(session.restrictedInterfacesGranted(), granted);
    EXPECT_EQ(session.modifiersKnown(), granted);
    EXPECT_EQ(session.modifierFlags(), 0u);
    return log.lines;
}

} // namespace kvip::testing
