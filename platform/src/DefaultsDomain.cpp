/*
 * Looks up typed settings by key and holds lists of strings in a compact form. Each typed getter
 * goes through objectForKey(), which prefers a stored value to a registered default, and then
 * checks the type it finds. The type check comes after that choice, so a stored value of the wrong
 * type hides a usable default and gives the getter's zero, false or empty result. StringArray
 * keeps its strings in one shared buffer, allocated only once there is something to hold.
 */
#include "kvip/platform/DefaultsDomain.hpp"

#include <cmath>
#include <limits>

namespace kvip {

// All strings lie end to end in text, and ends[i] is the offset just past string i. The list "ab",
// "", "c" gives text "abc" and ends 2, 2, 3. A null packed_ stands for the empty list.
struct StringArray::Packed {
    std::string text;
    std::vector<std::size_t> ends;
};

StringArray::StringArray(const std::vector<std::string>& strings) {
    if (strings.empty()) {
        return;
    }
    packed_ = std::make_unique<Packed>();
    // Adding up the lengths first lets both buffers be reserved once, so the push_back calls below
    // do not reallocate.
    std::size_t length = 0;
    for (const std::string& string : strings) {
        length += string.size();
    }
    packed_->text.reserve(length);
    packed_->ends.reserve(strings.size());
    for (const std::string& string : strings) {
        push_back(string);
    }
}

StringArray::StringArray(const StringArray& other)
    : packed_(other.packed_ ? std::make_unique<Packed>(*other.packed_) : nullptr) {}

StringArray& StringArray::operator=(const StringArray& other) {
    if (this != &other) {
        packed_ = other.packed_ ? std::make_unique<Packed>(*other.packed_) : nullptr;
    }
    return *this;
}

// Defined here, where Packed is complete, because unique_ptr needs the full type to destroy it. A
// moved-from array has a null packed_ and so reads as empty.
StringArray::StringArray() = default;
StringArray::StringArray(StringArray&& other) noexcept = default;
StringArray& StringArray::operator=(StringArray&& other) noexcept = default;
StringArray::~StringArray() = default;

void StringArray::push_back(std::string_view string) {
    if (!packed_) {
        packed_ = std::make_unique<Packed>();
    }
    packed_->text += string;
    packed_->ends.push_back(packed_->text.size());
}

std::size_t StringArray::size() const {
    return packed_ ? packed_->ends.size() : 0;
}

// The index must be below size(); it is not checked. In the example above, index 1 starts at 2 and
// ends at 2, the empty string. The view points into text, so a later push_back can invalidate it.
std::string_view StringArray::operator[](std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : packed_->ends[index - 1];
    return std::string_view(packed_->text).substr(start, packed_->ends[index] - start);
}

std::vector<std::string> StringArray::strings() const {
    std::vector<std::string> strings;
    strings.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        strings.emplace_back((*this)[i]);
    }
    return strings;
}

void StringArray::shrink_to_fit() {
    if (packed_) {
        packed_->text.shrink_to_fit();
        packed_->ends.shrink_to_fit();
    }
}

bool StringArray::operator==(const StringArray& other) const {
    // The ends must match too: "ab", "c" and "a", "bc" share the same text. The empty() test comes
    // first because packed_ may be null on both sides.
    return size() == other.size() && (empty() || (packed_->text == other.packed_->text &&
                                                  packed_->ends == other.packed_->ends));
}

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
    // A double is cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are plus and
    // minus 2 to the 63rd: the upper one is already too large for int64, the lower one is still
    // its smallest value, hence >= against <.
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
        // Integers beyond 2 to the 53rd may be rounded, as a double cannot hold each of them
        // exactly.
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
        if (auto* a = std::get_if<StringArray>(value)) {
            return a->strings();
        }
    }
    return std::nullopt;
}

void DefaultsDomain::registerDefaults(const std::map<std::string, DefaultsValue>& defaults) {
    for (const auto& [key, value] : defaults) {
        // Registering again replaces the defaults of the same keys and leaves the others in place.
        registered_.insert_or_assign(key, value);
    }
}

} // namespace kvip
