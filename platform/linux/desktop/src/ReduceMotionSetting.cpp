/*
 * The constructor settles once whether the GNOME key can be asked, and each query then reads that
 * settings object or, without it, goes through the kdeglobals files afresh.
 */
#include "ReduceMotionSetting.hpp"

#include "GLibPointers.hpp"
#include "KeyFileRead.hpp"
#include "XdgPaths.hpp"

namespace kvip {

namespace {

constexpr const char* gnomeSchema = "org.gnome.desktop.interface";
constexpr const char* gnomeKey = "enable-animations";

// KDE's [KDE] AnimationDurationFactor from the first kdeglobals that sets it.
bool kdeAnimationsOff() {
    std::vector<std::string> dirs{xdg::configHome()};
    for (const std::string& dir : xdg::configDirs())
        dirs.push_back(dir);
    // The user's directory is first, so its value wins. A file that cannot be loaded, or gives no
    // number for the key, passes the question on to the next one.
    for (const std::string& dir : dirs) {
        glib::KeyFile file(g_key_file_new());
        if (!loadKeyFile(file.get(), dir + "/kdeglobals"))
            continue;
        GError* raw = nullptr;
        const double factor =
            g_key_file_get_double(file.get(), "KDE", "AnimationDurationFactor", &raw);
        glib::Error error(raw);
        // Only exactly 0 means off: a factor of 0.5 in the user's file answers false and ends the
        // search.
        if (!error)
            return factor == 0.0;
    }
    return false;
}

} // namespace

ReduceMotionSetting::ReduceMotionSetting() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, gnomeSchema, TRUE);
    if (!schema)
        return;
    if (g_settings_schema_has_key(schema, gnomeKey))
        gnomeInterface_ = g_settings_new_full(schema, nullptr, nullptr);
    // The settings object holds its own reference to the schema, so the one from the lookup is
    // released on both branches.
    g_settings_schema_unref(schema);
}

ReduceMotionSetting::~ReduceMotionSetting() {
    if (gnomeInterface_)
        g_object_unref(gnomeInterface_);
}

bool ReduceMotionSetting::reduceMotion() const {
    if (gnomeInterface_)
        return !g_settings_get_boolean(gnomeInterface_, gnomeKey);
    return kdeAnimationsOff();
}

} // namespace kvip
