#pragma once

#include <string>
#include <string_view>

namespace kvip {

// An application's ID as every lookup compares it: the desktop-file ID without ".desktop".
// Written with the suffix (as in the file name, which a user editing the settings by hand may
// well copy), it is the same ID.
std::string canonicalAppID(std::string_view id);

} // namespace kvip
