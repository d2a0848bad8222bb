#pragma once

#include <QTest>

namespace kvip::testing {

// How long a test waits for something at the most: generous, so that a loaded CI machine under
// the sanitizers never runs out of time, since a wait ends as soon as its condition holds.
inline constexpr int waitLimitMs = 30000;

// Serves the event loop until `condition` holds; false when `timeoutMs` passed without it.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = waitLimitMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace kvip::testing
