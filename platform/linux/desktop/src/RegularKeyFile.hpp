#pragma once

#include <cstdint>
#include <gio/gio.h>
#include <string>

namespace kvip {

// Desktop key files run to a few kilobytes; one far past this was not written as one.
inline constexpr std::int64_t maximumKeyFileBytes = 1 << 20;

// Loads the key file at `path` (links followed) only when it is a regular file of a sane size:
// what another program or a careless hand left at a desktop's well-known path may be a FIFO,
// which a plain load would wait on for ever, or a device without end.
bool loadRegularKeyFile(GKeyFile* file, const std::string& path);

} // namespace kvip
