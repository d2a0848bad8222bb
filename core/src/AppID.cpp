/*
 * Strips one trailing ".desktop" from an app ID; an ID that is nothing else stays whole.
 */
#include "kvip/core/AppID.hpp"

namespace kvip {

std::string canonicalAppID(std::string_view id) {
    constexpr std::string_view suffix = ".desktop";
    if (id.size() > suffix.size() && id.ends_with(suffix))
        id.remove_suffix(suffix.size());
    return std::string(id);
}

} // namespace kvip
