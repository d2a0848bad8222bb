#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace kvip {

// How deep any JSON text the program reads may nest: deep enough for every document of ours,
// with room for nested members that are ignored. Deeper text is unreadable.
inline constexpr int maxJsonDepth = 64;

// JSON text as nlohmann-json's SAX parser reads it, json::sax_parse(text.begin(), text.end(),
// &reader), with one difference: a number beyond the range of a double (1e999999, or an
// integer of 400 digits), on which the parser would end the whole parse, reaches the reader as
// the number 0.0, and the reader's number_float() learns from takeOutOfRange() that it stands
// for such a number. So it spoils only the value it is in, wherever in the document that is.
class RangedJsonText {
public:
    explicit RangedJsonText(std::string_view text) : text_(text) {}
    RangedJsonText(const RangedJsonText&) = delete;
    RangedJsonText& operator=(const RangedJsonText&) = delete;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        Iterator() = default;
        char operator*() const;
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return at_ == other.at_ && replaced_ == other.replaced_;
        }

    private:
        friend class RangedJsonText;
        Iterator(RangedJsonText* text, std::size_t at);
        // Called on arriving at `at_`: starts the replacement of an out-of-range number there.
        void arrive();

        RangedJsonText* text_ = nullptr;
        std::size_t at_ = 0;
        // The characters of the replacement read so far, while one is read; else none.
        static constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::size_t replaced_ = none;
        std::size_t resumeAt_ = 0; // where the text goes on after the replacement
        bool inString_ = false;
        bool escaped_ = false;
        bool inNumber_ = false;
    };

    Iterator begin() { return Iterator(this, 0); }
    Iterator end() {
        Iterator end;
        end.at_ = text_.size();
        return end;
    }

    // In number_float(): true once for each replacement, right after the parser has read it.
    bool takeOutOfRange() {
        if (outOfRange_ == 0)
            return false;
        --outOfRange_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t outOfRange_ = 0;
};

} // namespace kvip
