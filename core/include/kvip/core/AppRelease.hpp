#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvip {

// The update feed's record of the latest release.
struct AppRelease {
    std::string version;
    std::int64_t build = 0;
    // The lowest major version of the system the feed names for the release; it binds no Linux
    // system and counts only for the record's validity. The member keeps the feed's name: the
    // feed is a format shared with its peers, which rely on it.
    std::int64_t minimumMacOS = 0;
    std::string notes;

    bool operator==(const AppRelease&) const = default;

    // Strict decoding of the feed document; none on any fault. Never throws.
    static std::optional<AppRelease> decode(std::string_view json);
    std::string encode() const;

    bool isValid() const;
    bool isNewer(std::string_view installedVersion, std::int64_t installedBuild) const;
};

// Numeric string comparison: runs of digits by value, other characters one by one.
// Returns <0, 0 or >0.
int compareNumeric(std::string_view a, std::string_view b);

} // namespace kvip
