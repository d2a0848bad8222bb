#pragma once

namespace kvip {

// How deep any JSON text the program reads may nest: deep enough for every document of ours,
// with room for nested members that are ignored. Deeper text is unreadable.
inline constexpr int maxJsonDepth = 64;

} // namespace kvip
