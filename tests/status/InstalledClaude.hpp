#pragma once

#include "kvip/fakes/FakePlatform.hpp"

namespace kvip::testing {

// The application the status tests tie to actions, and its entry on the fake workspace.
inline constexpr char claudeID[] = "org.example.Claude";
inline constexpr char claudeEntry[] = "/usr/share/applications/org.example.Claude.desktop";

inline void installClaude(fakes::FakeWorkspace& workspace) {
    workspace.locations[claudeID] = claudeEntry;
    workspace.displayNames[claudeEntry] = "Claude";
}

} // namespace kvip::testing
