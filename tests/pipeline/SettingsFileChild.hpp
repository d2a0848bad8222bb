#pragma once

#include "kvip/platform/DefaultsDomain.hpp"

#include <map>
#include <string>

namespace kvip::testing {

// Modes of the writer process.
inline constexpr const char* setAndHangMode = "--set-and-hang";        // <file> <"app"|"plain">
inline constexpr const char* rewriteForeverMode = "--rewrite-forever"; // <file>

// One value of every type, as the writer process stores them.
const std::map<std::string, DefaultsValue>& sampleValues();

// The blob written in round `round` of the rewriting mode.
std::string roundBlob(long round);

} // namespace kvip::testing
