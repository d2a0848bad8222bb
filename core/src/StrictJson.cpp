/*
 * Parses JSON with a limit on depth and without silently rounding whole numbers, reads whole
 * numbers within a range, and writes compact text. The input runs through RangedJsonText, which
 * puts "0.0" in place of numbers too large for a double, and on to DocumentBuilder, which asks it
 * about each floating-point number. A number that cannot be kept faithfully becomes NaN in the
 * document. The parse still succeeds then, and readWholeNumber() refuses the value if someone asks
 * for it.
 */
#include "StrictJson.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace kvip {

namespace {

using nlohmann::json;

// The sign stands apart so that the magnitude can use all 64 bits, as needed for both 2^64 - 1 and
// -2^63.
struct ExactInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The integer that a JSON number text denotes exactly, if it is whole and its magnitude fits
// 64 bits. The text has already been checked by the JSON lexer.
std::optional<ExactInteger> exactInteger(std::string_view text) {
    // "1.50e2" collects the digits 150 with exponent -2 + 2 = 0; dropping the trailing zero leaves
    // 15 with exponent 1, which is 150.
    ExactInteger result;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        result.negative = true;
        ++i;
    }
    std::string digits; // integer and fraction digits, without the point
    std::int64_t exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        digits += text[i];
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, --exponent)
            digits += text[i];
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        std::int64_t written = 0;
        // Saturate: any exponent beyond a few thousand decides the outcome on its own.
        for (; i < text.size() && isDigit(text[i]); ++i)
            written = std::min<std::int64_t>(written * 10 + (text[i] - '0'), 1'000'000);
        exponent += negativeExponent ? -written : written;
    }

    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return ExactInteger{}; // zero, whatever its sign
    const auto last = digits.find_last_not_of('0');
    // Trailing zeros move into the exponent, so "1.0" counts as whole: digits 10 with exponent -1
    // become 1 with exponent 0.
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    const std::string_view significant(digits.data() + first, last - first + 1);
    // The last digit kept is not zero, so a negative exponent means a real fraction.
    if (exponent < 0)
        return std::nullopt; // a fraction remains
    // The largest 64-bit value has 20 digits. This check also keeps the loop that appends zeros
    // short, whatever exponent was written.
    if (static_cast<std::int64_t>(significant.size()) + exponent > 20)
        return std::nullopt;

    std::uint64_t magnitude = 0;
    constexpr auto maxMagnitude = std::numeric_limits<std::uint64_t>::max();
    const auto push = [&](unsigned digit) {
        // Tested before multiplying, because unsigned overflow would wrap without notice.
        if (magnitude > (maxMagnitude - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (char c : significant)
        if (!push(static_cast<unsigned>(c - '0')))
            return std::nullopt;
    for (std::int64_t k = 0; k < exponent; ++k)
        if (!push(0))
            return std::nullopt;
    result.magnitude = magnitude;
    return result;
}

// Builds the document from SAX events, counting depth so that hostile nesting fails early.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    // Keeps a reference, so the text must outlive the builder and be the same one that is being
    // parsed.
    explicit DocumentBuilder(RangedJsonText& text) : text_(text) {}

    json root;

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    // Called for numbers with a fraction or exponent, and for plain integers too large for the
    // parser's 64-bit types. The text is needed because the double may already be rounded.
    bool number_float(number_float_t value, const string_t& text) override {
        // This must come first: the replacement "0.0" would otherwise pass as an exact zero.
        if (text_.takeOutOfRange())
            return add(std::numeric_limits<double>::quiet_NaN());
        if (const auto whole = exactInteger(text)) {
            constexpr auto int64Max =
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            // Values up to the signed maximum are stored as signed and larger ones as unsigned, so
            // 1e3 becomes the integer 1000.
            if (!whole->negative)
                return whole->magnitude <= int64Max
                           ? add(static_cast<std::int64_t>(whole->magnitude))
                           : add(whole->magnitude);
            if (whole->magnitude <= int64Max)
                return add(-static_cast<std::int64_t>(whole->magnitude));
            // -2^63 has no positive signed counterpart to negate, so it gets its own case.
            if (whole->magnitude == int64Max + 1)
                return add(std::numeric_limits<std::int64_t>::min());
        }
        // The double is whole but the text was not an integer within range: 1.00000000000000000001
        // rounds to 1. NaN keeps the rounded value from passing as the written one.
        if (std::trunc(value) == value)
            return add(std::numeric_limits<double>::quiet_NaN());
        return add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& name) override {
        // Creates the member or finds the earlier one, so with a repeated key the last value wins.
        member_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    RangedJsonText& text_;
    // The containers still being filled, outermost first. The pointers stay valid because only the
    // innermost one grows, so no outer array moves its elements while a child is open.
    std::vector<json*> open_;
    // Where the next object value goes. Nested keys may overwrite it, since the nested container
    // is put in place before they arrive.
    json* member_ = nullptr;

    json* place(json&& value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool add(json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(json&& container) {
        // Returning false stops the parser, so a container beyond the depth limit fails the whole
        // document.
        if (open_.size() >= static_cast<std::size_t>(maxJsonDepth))
            return false;
        // The address must be that of the container inside the document, not of the argument.
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
};

} // namespace

std::optional<nlohmann::json> parseJsonDocument(std::string_view text) {
    RangedJsonText ranged(text);
    DocumentBuilder builder(ranged);
    try {
        // Text after the first complete value also fails the parse.
        if (!json::sax_parse(ranged.begin(), ranged.end(), &builder))
            return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
    return std::move(builder.root);
}

std::optional<std::int64_t> readWholeNumber(const nlohmann::json& value, std::int64_t min,
                                            std::int64_t max) {
    std::int64_t whole = 0;
    // The library counts unsigned values as integers too, so they are excluded here and get their
    // own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        whole = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto magnitude = value.get<std::uint64_t>();
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        whole = static_cast<std::int64_t>(magnitude);
    } else if (value.is_number_float()) {
        // The parser above leaves no finite whole number as a double, so this branch accepts only
        // values built by other means.
        const double number = value.get<double>();
        // 2^63 is exact as a double while the signed maximum is not, hence the strict upper bound;
        // -2^63 itself is allowed.
        constexpr double twoTo63 = 9223372036854775808.0;
        if (!std::isfinite(number) || std::trunc(number) != number || number < -twoTo63 ||
            number >= twoTo63)
            return std::nullopt;
        whole = static_cast<std::int64_t>(number);
    } else {
        return std::nullopt;
    }
    if (whole < min || whole > max)
        return std::nullopt;
    return whole;
}

std::string writeCompactJson(const nlohmann::json& value) {
    // Writes on one line and leaves non-ASCII text unescaped. Invalid UTF-8 becomes the
    // replacement character, where the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kvip
