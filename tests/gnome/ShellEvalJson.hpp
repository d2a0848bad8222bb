#pragma once

#include "ShellBus.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kvip::gnome::testing {

// What `script` evaluates to in the shell, read as JSON; nullopt when the call fails or the
// answer is no JSON.
inline std::optional<nlohmann::json> evalJson(ShellBus& bus, const std::string& script) {
    const auto text = bus.eval(script);
    if (!text)
        return std::nullopt;
    auto value = nlohmann::json::parse(*text, nullptr, false);
    return value.is_discarded() ? std::nullopt : std::optional(value);
}

} // namespace kvip::gnome::testing
