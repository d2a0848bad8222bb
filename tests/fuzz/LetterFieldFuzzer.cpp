// The letter rule of the one-letter field on any UTF-8 text: nothing, or one letter A to Z that
// the rule keeps as it is; any text holding an ASCII letter gives one.
#include "controls/LetterField.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString letter = kvip::LetterField::acceptedText(text);
    if (letter.isEmpty()) {
        if (std::any_of(data, data + size, [](unsigned char c) { return std::isalpha(c); }))
            std::abort();
        return 0;
    }
    if (letter.size() != 1 || letter[0] < QChar('A') || letter[0] > QChar('Z'))
        std::abort();
    if (kvip::LetterField::acceptedText(letter) != letter)
        std::abort();
    return 0;
}
