/*
 * Lists the folders that hold settings and desktop entries, and maps the path of a desktop file
 * back to its ID by trying the application folders in order of precedence.
 */
#include "XdgPaths.hpp"

#include "GLibPointers.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <cstdlib>
#include <string_view>

namespace kvip::xdg {

std::string configHome() {
    return UserDirectories::current().configHome;
}

std::vector<std::string> configDirs() {
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    std::vector<std::string> dirs;
    // An empty variable counts as unset. A list with only relative entries gives an empty result,
    // not the default.
    glib::Strv parts(g_strsplit(value && value[0] ? value : "/etc/xdg", ":", -1));
    for (gchar** part = parts.get(); *part; ++part)
        if ((*part)[0] == '/') // relative entries are invalid and ignored
            dirs.emplace_back(*part);
    return dirs;
}

std::vector<std::string> applicationFolders() {
    std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/applications"};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders.push_back(std::string(*dir) + "/applications");
    return folders;
}

// Compares paths as text after removing "." and ".." parts: links are not resolved and the file
// need not exist.
std::optional<std::string> desktopIDForPath(const std::string& path) {
    constexpr std::string_view suffix = ".desktop";
    glib::String canonical(g_canonicalize_filename(path.c_str(), nullptr));
    const std::string file(canonical.get());
    if (file.size() <= suffix.size() || !file.ends_with(suffix))
        return std::nullopt;
    for (const std::string& folder : applicationFolders()) {
        glib::String canonicalFolder(g_canonicalize_filename(folder.c_str(), nullptr));
        // The closing slash keeps a sibling such as applications-old from matching.
        const std::string prefix = std::string(canonicalFolder.get()) + "/";
        if (!file.starts_with(prefix))
            continue;
        // For /usr/share/applications/kde/foo.desktop this cuts out kde/foo, and the loop below
        // makes it kde-foo.
        std::string id = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        for (char& c : id)
            if (c == '/')
                c = '-';
        return id;
    }
    return std::nullopt;
}

} // namespace kvip::xdg
