#include "DesktopEntry.hpp"

#include "kvip/core/AppID.hpp"
#include "kvip/linux/WindowEvidence.hpp"

namespace kvip {

std::shared_ptr<const DesktopEntry> DesktopEntry::from(GDesktopAppInfo* info,
                                                       const std::string& fallbackID) {
    auto entry = std::make_shared<DesktopEntry>();
    GAppInfo* app = G_APP_INFO(info);
    const std::string id = canonicalAppID(glib::text(g_app_info_get_id(app)));
    entry->id = id.empty() ? fallbackID : id;
    entry->path = glib::text(g_desktop_app_info_get_filename(info));
    entry->name = glib::text(g_app_info_get_name(app));
    entry->startupWMClass = glib::text(g_desktop_app_info_get_startup_wm_class(info));
    entry->executable = glib::text(g_app_info_get_executable(app));
    entry->arguments = execArguments(glib::text(g_app_info_get_commandline(app)));
    entry->shown = g_app_info_should_show(app);
    g_object_ref(info);
    entry->info = glib::Shared<GDesktopAppInfo>::adopt(info);
    return entry;
}

} // namespace kvip
