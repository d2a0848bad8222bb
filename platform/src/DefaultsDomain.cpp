#include "kvip/platform/DefaultsDomain.hpp"

#include <cmath>
#include <limits>

namespace kvip {

const DefaultsValue* DefaultsDomain::objectForKey(const std::string& key) const {
    if (const auto* stored = storedValue(key)) {
        return stored;
    }
    if (auto it = registered_.find(key); it != registered_.end()) {
        return &it->second;
    }
    return nullptr;
}

bool DefaultsDomain::boolForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (!value) {
        return false;
    }
    if (auto* b = std::get_if<bool>(value)) {
        return *b;
    }
    return false;
}

std::int64_t DefaultsDomain::integerForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (auto* i = std::get_if<std::int64_t>(value)) {
        return *i;
    }
    if (auto* d = std::get_if<double>(value)) {
        // Out-of-range and non-finite doubles have no integer reading.
        if (!std::isfinite(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) {
            return 0;
        }
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double DefaultsDomain::doubleForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (auto* d = std::get_if<double>(value)) {
        return *d;
    }
    if (auto* i = std::get_if<std::int64_t>(value)) {
        return static_cast<double>(*i);
    }
    return 0;
}

std::optional<std::string> DefaultsDomain::stringForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (value) {
        if (auto* s = std::get_if<std::string>(value)) {
            return *s;
        }
    }
    return std::nullopt;
}

std::optional<Data> DefaultsDomain::dataForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (value) {
        if (auto* d = std::get_if<Data>(value)) {
            return *d;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>>
DefaultsDomain::stringArrayForKey(const std::string& key) const {
    const auto* value = objectForKey(key);
    if (value) {
        if (auto* a = std::get_if<std::vector<std::string>>(value)) {
            return *a;
        }
    }
    return std::nullopt;
}

void DefaultsDomain::registerDefaults(const std::map<std::string, DefaultsValue>& defaults) {
    for (const auto& [key, value] : defaults) {
        registered_.insert_or_assign(key, value);
    }
}

} // namespace kvip
