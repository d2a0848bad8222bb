#pragma once

#include <string>

namespace kvip {

// An error as a platform service reports it; errors of the program's own making use the
// domain "KvipAI".
struct PlatformError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    bool operator==(const PlatformError&) const = default;
};

} // namespace kvip
