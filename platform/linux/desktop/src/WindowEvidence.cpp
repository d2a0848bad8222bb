/*
 * Turns raw evidence about windows, processes and desktop entries into forms that can be compared.
 * Class properties are split, text is case-folded, program paths are cut to their last part and
 * Exec lines become argument lists. Those lists feed the choice among entries that share one
 * program. The functions keep no state between calls.
 */
#include "kvip/linux/WindowEvidence.hpp"

#include "DesktopEntry.hpp"
#include "XdgPaths.hpp"
#include "kvip/core/AppID.hpp"

#include <algorithm>

namespace kvip {

// The property holds two NUL-terminated strings: "Navigator\0firefox\0" gives instance "Navigator"
// and class "firefox". Without a NUL, the whole text is the instance and the class stays empty.
WindowClassNames windowClassNames(std::string_view property) {
    const auto instanceEnd = property.find('\0');
    WindowClassNames names{std::string(property.substr(0, instanceEnd)), {}};
    if (instanceEnd != std::string_view::npos) {
        const std::string_view rest = property.substr(instanceEnd + 1);
        names.windowClass = std::string(rest.substr(0, rest.find('\0')));
    }
    return names;
}

std::string foldedForMatching(std::string_view text) {
    // Case folding needs valid UTF-8, which text from other programs may not be, so invalid bytes
    // are replaced first.
    glib::String valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    glib::String value(g_utf8_casefold(valid.get(), -1));
    return value.get();
}

// Text without a slash comes back whole, and text ending in a slash gives an empty name.
std::string programName(std::string_view program) {
    const auto slash = program.rfind('/');
    return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

std::vector<std::string> execArguments(std::string_view exec) {
    // As GIO runs the line: the field codes go first, then the words are split.
    std::string expanded;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%') {
            expanded += exec[i];
            continue;
        }
        // The increment consumes the code letter, so "%U" vanishes and "%%" becomes "%"; a lone
        // "%" at the end is dropped.
        if (++i < exec.size() && exec[i] == '%')
            expanded += '%';
    }
    gchar** words = nullptr;
    if (!g_shell_parse_argv(expanded.c_str(), nullptr, &words, nullptr))
        return {};
    std::vector<std::string> arguments;
    // The first word is the program itself, so "app --new %U" yields just "--new". A line that
    // cannot be split has already returned an empty list.
    for (gchar** word = words; *word; ++word)
        if (word != words)
            arguments.emplace_back(*word);
    g_strfreev(words);
    return arguments;
}

// Returns positions in entryArguments. With entries {}, {-e} and {-e, top}, a process run with "-e
// top x" gives position 2, the longest matching prefix; one run with "-v" gives position 0, the
// entry without arguments. Two equally long matches give nothing, since the command line cannot
// tell them apart.
std::vector<std::size_t> programClaims(const std::vector<std::vector<std::string>>& entryArguments,
                                       const std::vector<std::string>& processArguments) {
    // A sole entry has no rival, so it claims the process whatever the arguments are.
    if (entryArguments.size() == 1)
        return {0};
    std::vector<std::size_t> longest;
    std::vector<std::size_t> withoutArguments;
    std::size_t longestSize = 0;
    for (std::size_t index = 0; index < entryArguments.size(); ++index) {
        const auto& arguments = entryArguments[index];
        if (arguments.empty()) {
            withoutArguments.push_back(index);
            continue;
        }
        // The size test must come before std::equal, which would otherwise read past the end of
        // the process's arguments.
        if (arguments.size() > processArguments.size() ||
            !std::equal(arguments.begin(), arguments.end(), processArguments.begin()) ||
            arguments.size() < longestSize)
            continue;
        // A longer match outdoes those collected so far; one of equal length joins them and makes
        // the result ambiguous.
        if (arguments.size() > longestSize)
            longest.clear();
        longestSize = arguments.size();
        longest.push_back(index);
    }
    if (longest.empty())
        return withoutArguments;
    return longest.size() == 1 ? longest : std::vector<std::size_t>{};
}

std::optional<std::string> desktopIDFromKdeProperty(const std::string& value) {
    if (value.empty())
        return std::nullopt;
    // The property may hold a full path to the desktop file instead of an ID, and a path has to be
    // mapped back to its ID.
    if (value.front() == '/')
        return xdg::desktopIDForPath(value);
    return canonicalAppID(value);
}

std::optional<DesktopEntryFields> desktopEntryFromText(std::string_view text,
                                                       const std::string& id) {
    glib::KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    glib::Object<GDesktopAppInfo> info(g_desktop_app_info_new_from_keyfile(file.get()));
    if (!info)
        return std::nullopt;
    const auto entry = DesktopEntry::from(info.get(), id);
    return DesktopEntryFields{entry->name,
                              entry->startupWMClass,
                              entry->executable,
                              entry->arguments,
                              entry->shown,
                              foldedForMatching(entry->id),
                              programName(entry->executable)};
}

} // namespace kvip
