#include "kvip/core/JsonLimits.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kvip {

namespace {

constexpr std::string_view replacement = "0.0";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether `text` is one JSON number whose value lies beyond the largest double, so that the
// parser's strtod would give an infinity. Anything else, well-formed or not, is left to the
// parser.
bool beyondDouble(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t integerStart = i;
    const std::size_t integerDigits = digits();
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0'))
        return false;
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        const std::size_t start = ++i;
        if (digits() == 0)
            return false;
        fraction = text.substr(start, i - start);
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t start = i;
        if (digits() == 0)
            return false;
        // Saturated far beyond any count of digits a text can hold.
        constexpr std::int64_t saturated = 100'000'000'000'000'000;
        for (std::size_t k = start; k < i && exponent < saturated; ++k)
            exponent = exponent * 10 + (text[k] - '0');
        exponent = negative ? -std::min(exponent, saturated) : std::min(exponent, saturated);
    }
    if (i != text.size())
        return false;

    // The power of ten of the first significant digit.
    const std::string_view integer = text.substr(integerStart, integerDigits);
    std::int64_t magnitude = 0;
    if (integer != "0") {
        magnitude = static_cast<std::int64_t>(integer.size()) - 1 + exponent;
    } else if (const auto first = fraction.find_first_not_of('0');
               first != std::string_view::npos) {
        magnitude = exponent - static_cast<std::int64_t>(first) - 1;
    } else {
        return false; // zero
    }
    // The largest double is 1.797…e308: below 1e308 all is in range, from 1e309 nothing is.
    if (magnitude != 308)
        return magnitude > 308;
    double value = 0;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec ==
           std::errc::result_out_of_range;
}

} // namespace

RangedJsonText::Iterator::Iterator(RangedJsonText* text, std::size_t at) : text_(text), at_(at) {
    arrive();
}

char RangedJsonText::Iterator::operator*() const {
    return replaced_ != none ? replacement[replaced_] : text_->text_[at_];
}

RangedJsonText::Iterator& RangedJsonText::Iterator::operator++() {
    if (replaced_ != none) {
        if (++replaced_ == replacement.size()) {
            // The parser has read the whole replacement; it delivers it before reading on.
            replaced_ = none;
            at_ = resumeAt_;
            ++text_->outOfRange_;
            arrive();
        }
        return *this;
    }
    const char left = text_->text_[at_++];
    if (inString_) {
        if (escaped_)
            escaped_ = false;
        else if (left == '\\')
            escaped_ = true;
        else if (left == '"')
            inString_ = false;
    } else if (left == '"') {
        inString_ = true;
    }
    arrive();
    return *this;
}

void RangedJsonText::Iterator::arrive() {
    const std::string_view text = text_->text_;
    if (inString_ || at_ >= text.size())
        return;
    const char c = text[at_];
    if (!isNumberCharacter(c)) {
        inNumber_ = false;
        return;
    }
    if (inNumber_ || !(isDigit(c) || c == '-'))
        return;
    inNumber_ = true;
    const auto end = std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(at_), text.end(),
                                      isNumberCharacter);
    const auto length = static_cast<std::size_t>(end - text.begin()) - at_;
    if (beyondDouble(text.substr(at_, length))) {
        replaced_ = 0;
        resumeAt_ = at_ + length;
        inNumber_ = false;
    }
}

} // namespace kvip
