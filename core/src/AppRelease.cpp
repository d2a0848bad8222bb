/*
 * Reads, writes and checks the description of an app release, and tells whether it is newer than
 * the installed one. decode() looks only at the shape of the JSON and the types of its members,
 * while isValid() checks the contents, so a release can decode and still be invalid. isNewer()
 * checks neither; it orders by version first and turns to the build number on a tie.
 */
#include "kvip/core/AppRelease.hpp"

#include "StrictJson.hpp"

#include <charconv>
#include <limits>
#include <utf8proc.h>

namespace kvip {

namespace {

constexpr std::size_t versionPieces = 3;
constexpr std::int64_t oldestSupportedSystem = 13;
constexpr std::size_t maxNotesCharacters = 2000;

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// One dot-separated piece of a version: ASCII digits only, read as a signed 64-bit integer.
bool isVersionNumber(std::string_view piece) {
    if (piece.empty())
        return false;
    // from_chars would take a leading minus sign, so the characters are checked before it runs.
    for (char c : piece)
        if (!isAsciiDigit(c))
            return false;
    std::int64_t value = 0;
    // Overflow shows up in the error: 9223372036854775808 is all digits but one too large, and is
    // refused.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return error == std::errc() && end == piece.data() + piece.size();
}

bool isVersion(std::string_view version) {
    std::size_t pieces = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = version.find('.', start);
        const auto piece = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (++pieces > versionPieces || !isVersionNumber(piece))
            return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return pieces == versionPieces;
}

// Counts extended grapheme clusters, stopping once the count exceeds `limit`. Text that is not
// valid UTF-8 gives none: such notes cannot be shown as written, so the feed is not believed.
std::optional<std::size_t> countCharacters(std::string_view text, std::size_t limit) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto remaining = static_cast<utf8proc_ssize_t>(text.size());
    // A negative value means that no code point has been read yet, so the first one always starts
    // a character.
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    std::size_t count = 0;
    while (remaining > 0) {
        utf8proc_int32_t codePoint = 0;
        const auto length = utf8proc_iterate(bytes, remaining, &codePoint);
        if (length <= 0)
            return std::nullopt;
        // The break rule depends on what came before, so the state must be carried through every
        // neighbouring pair in order. A letter followed by a combining accent counts once.
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, codePoint, &state)) {
            // Returning limit + 1 is enough for the caller to see that the text is too long; the
            // rest is not decoded.
            if (++count > limit)
                return count;
        }
        previous = codePoint;
        bytes += length;
        remaining -= length;
    }
    return count;
}

std::string_view digitRun(std::string_view text, std::size_t& position) {
    const auto start = position;
    while (position < text.size() && isAsciiDigit(text[position]))
        ++position;
    return text.substr(start, position - start);
}

// Compares two runs of digits by value without converting them, so any length works.
int compareDigitRuns(std::string_view a, std::string_view b) {
    // A run of zeros trims to nothing, which makes "0" and "000" equal.
    const auto trim = [](std::string_view run) {
        const auto first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : run.substr(first);
    };
    a = trim(a);
    b = trim(b);
    // Without leading zeros the longer run has the larger value: "10" beats "9". Only runs of
    // equal length need comparing digit by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

// Ranks "1.10" above "1.9", since 10 is more than 9. When one text ends first, the longer one is
// greater, so "1.2.0" ranks above "1.2".
int compareNumeric(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Leading zeros carry no weight: "1.01" and "1.1" name the same version, and the
            // comparison goes on past runs of equal value.
            if (const int order = compareDigitRuns(digitRun(a, i), digitRun(b, j)); order != 0)
                return order;
            // digitRun() has already moved both positions past their runs.
            continue;
        }
        // Other characters compare by their UTF-8 bytes, which is code point order.
        const auto ca = static_cast<unsigned char>(a[i++]);
        // Plain char may be signed, which would sort bytes from 0x80 up before ASCII.
        const auto cb = static_cast<unsigned char>(b[j++]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

std::optional<AppRelease> AppRelease::decode(std::string_view json) {
    const auto document = parseJsonDocument(json);
    if (!document || !document->is_object())
        return std::nullopt;
    // The pointer leads into the parsed document and is null for a missing member.
    const auto member = [&](const char* key) -> const nlohmann::json* {
        const auto found = document->find(key);
        return found == document->end() ? nullptr : &*found;
    };
    const auto* version = member("version");
    const auto* build = member("build");
    const auto* minimumMacOS = member("minimumMacOS");
    const auto* notes = member("notes");
    if (!version || !version->is_string() || !notes || !notes->is_string() || !build ||
        !minimumMacOS)
        return std::nullopt;
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    // The full 64-bit range is allowed here, so a negative build decodes and is left for isValid()
    // to refuse. A whole number written as 14.0 is accepted.
    const auto buildNumber = readWholeNumber(*build, int64Min, int64Max);
    const auto system = readWholeNumber(*minimumMacOS, int64Min, int64Max);
    if (!buildNumber || !system)
        return std::nullopt;
    return AppRelease{version->get<std::string>(), *buildNumber, *system,
                      notes->get<std::string>()};
}

std::string AppRelease::encode() const {
    // A list of pairs that each begin with a string becomes a JSON object, not an array.
    return writeCompactJson(
        {{"version", version}, {"build", build}, {"minimumMacOS", minimumMacOS}, {"notes", notes}});
}

bool AppRelease::isValid() const {
    if (!isVersion(version) || build <= 0 || minimumMacOS < oldestSupportedSystem)
        return false;
    const auto characters = countCharacters(notes, maxNotesCharacters);
    return characters && *characters <= maxNotesCharacters;
}

bool AppRelease::isNewer(std::string_view installedVersion, std::int64_t installedBuild) const {
    const int order = compareNumeric(version, installedVersion);
    // The build counts only between equal versions: 1.2 build 7 is newer than 1.02 build 6, but
    // 1.1 build 99 is not.
    return order > 0 || (order == 0 && installedBuild < build);
}

} // namespace kvip
