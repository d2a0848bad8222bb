/*
 * Builds the keymap from Plasma's layout file and answers key lookups from it. Each lookup goes
 * through refresh() first, which stats the file and rebuilds only when the stamp differs from the
 * last one seen.
 */
#include "KWinKeyboardLayout.hpp"

#include "GLibPointers.hpp"
#include "RegularKeyFile.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <sys/stat.h>

namespace kvip::kwin {

namespace {

std::string entry(GKeyFile* file, const char* key) {
    glib::String value(g_key_file_get_string(file, "Layout", key, nullptr));
    return value ? std::string(value.get()) : std::string();
}

} // namespace

KWinKeyboardLayout::KWinKeyboardLayout()
    : path_(UserDirectories::current().configHome + "/kxkbrc") {}

void KWinKeyboardLayout::refresh() const {
    struct stat facts{};
    const bool present = ::stat(path_.c_str(), &facts) == 0;
    const Stamp stamp =
        present ? Stamp(std::pair(facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec)) : std::nullopt;
    // A missing file and a fresh object both have an empty stamp; built_ tells them apart, so the
    // default keymap is still built once.
    if (built_ && stamp == seen_)
        return;
    built_ = true;
    // Taken before the file is read: a write after the stat changes the stamp and causes another
    // rebuild.
    seen_ = stamp;
    glib::KeyFile file(g_key_file_new());
    if (present && loadRegularKeyFile(file.get(), path_) &&
        g_key_file_get_boolean(file.get(), "Layout", "Use", nullptr)) {
        keymap_.build(entry(file.get(), "LayoutList"), entry(file.get(), "VariantList"),
                      entry(file.get(), "Options"));
        return;
    }
    keymap_.build({}, {}, {});
}

std::optional<std::string> KWinKeyboardLayout::plainCharacter(std::uint16_t keyCode) const {
    refresh();
    return keymap_.plainCharacter(keyCode);
}

} // namespace kvip::kwin
