#pragma once

#include "kvip/platform/SystemVersion.hpp"

namespace kvip {

// A release's minimum describes macOS only; nothing constrains this system by it.
class LinuxSystemVersion : public SystemVersion {
public:
    bool meetsMinimumMacOS(std::int64_t) const override { return true; }
};

} // namespace kvip
