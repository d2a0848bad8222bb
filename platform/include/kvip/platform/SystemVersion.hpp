#pragma once

#include <cstdint>

namespace kvip {

// The running system's version, asked only by the update check.
class SystemVersion {
public:
    virtual ~SystemVersion() = default;
    // Whether the running system meets a release's minimum macOS major version. Systems that
    // are not macOS are not constrained by it.
    virtual bool meetsMinimumMacOS(std::int64_t minimumMacOS) const = 0;
};

} // namespace kvip
