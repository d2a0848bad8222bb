#include "DesktopEntry.hpp"

#include "kvip/core/AppID.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <sys/stat.h>

namespace kvip {

namespace {

// Judged by stat, which never opens the file.
bool readable(const std::string& path) {
    struct stat facts{};
    return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
           facts.st_size <= DesktopEntry::maxFileBytes;
}

} // namespace

std::shared_ptr<const DesktopEntry> DesktopEntry::read(const std::string& path,
                                                       const std::string& id) {
    // The file may still be replaced between this look and GIO's open; only the user (or root)
    // can write the folders it comes from, and a signal still ends the program then.
    if (!readable(path))
        return nullptr;
    glib::Object<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    return info ? from(info.get(), id) : nullptr;
}

std::shared_ptr<const DesktopEntry> DesktopEntry::from(GDesktopAppInfo* info,
                                                       const std::string& id) {
    auto entry = std::make_shared<DesktopEntry>();
    GAppInfo* app = G_APP_INFO(info);
    entry->id = id.empty() ? canonicalAppID(glib::text(g_app_info_get_id(app))) : id;
    entry->path = glib::text(g_desktop_app_info_get_filename(info));
    entry->name = glib::text(g_app_info_get_name(app));
    entry->startupWMClass = glib::text(g_desktop_app_info_get_startup_wm_class(info));
    entry->executable = glib::text(g_app_info_get_executable(app));
    entry->arguments = execArguments(glib::text(g_app_info_get_commandline(app)));
    entry->shown = g_app_info_should_show(app);
    entry->hidden = g_desktop_app_info_get_is_hidden(info);
    g_object_ref(info);
    entry->info = glib::Shared<GDesktopAppInfo>::adopt(info);
    return entry;
}

} // namespace kvip
