/*
 * Turns GNOME's input source list into one xkb keymap and answers from it which character a key
 * types. The constructor opens the settings, subscribes to their changes and builds the keymap;
 * each change signal builds it again from the current settings. Lookups go to the keymap built
 * last.
 */
#include "GnomeKeyboardLayout.hpp"

#include <string>

namespace kvip::gnome {

namespace {

constexpr const char* schemaID = "org.gnome.desktop.input-sources";

// GIO aborts the program when a schema or key it is asked for is not installed, so both are looked
// up first; null means there are no usable settings.
GSettings* sourcesSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schemaID, TRUE) : nullptr;
    if (!schema)
        return nullptr;
    const bool complete = g_settings_schema_has_key(schema, "sources") &&
                          g_settings_schema_has_key(schema, "xkb-options");
    g_settings_schema_unref(schema);
    return complete ? g_settings_new(schemaID) : nullptr;
}

// "dk", "us+intl": layout and variant of each xkb source, joined with commas as xkb takes them.
struct Names {
    std::string layouts;
    std::string variants;
    std::string options;
};

Names namesOf(GSettings* settings) {
    Names names;
    GVariant* sources = g_settings_get_value(settings, "sources");
    GVariantIter iter;
    g_variant_iter_init(&iter, sources);
    const char* type = nullptr;
    const char* id = nullptr;
    bool first = true;
    while (g_variant_iter_next(&iter, "(&s&s)", &type, &id)) {
        if (g_strcmp0(type, "xkb") != 0)
            continue;
        const std::string source(id);
        const std::size_t plus = source.find('+');
        // Both lists get the comma, even where a variant is missing, so that positions keep
        // matching: "us+intl" then "dk" gives layouts "us,dk" and variants "intl,".
        if (!first) {
            names.layouts += ',';
            names.variants += ',';
        }
        first = false;
        names.layouts += source.substr(0, plus);
        if (plus != std::string::npos)
            names.variants += source.substr(plus + 1);
    }
    // The loop's type and id point into this value, so it is released only after the last use.
    g_variant_unref(sources);
    glib::Strv options(g_settings_get_strv(settings, "xkb-options"));
    for (char** option = options.get(); option && *option; ++option) {
        if (!names.options.empty())
            names.options += ',';
        names.options += *option;
    }
    return names;
}

} // namespace

GnomeKeyboardLayout::GnomeKeyboardLayout() : sources_(sourcesSettings()) {
    if (sources_)
        changedHandler_ = g_signal_connect_swapped(
            sources_.get(), "changed",
            G_CALLBACK(+[](GnomeKeyboardLayout* self) { self->rebuild(); }), this);
    rebuild();
}

GnomeKeyboardLayout::~GnomeKeyboardLayout() {
    // The handler holds a bare pointer to this object, so it must not outlast it, even if the
    // settings object does.
    if (sources_)
        g_signal_handler_disconnect(sources_.get(), changedHandler_);
}

void GnomeKeyboardLayout::rebuild() {
    Names names;
    if (sources_)
        names = namesOf(sources_.get());
    keymap_.build(names.layouts, names.variants, names.options);
}

std::optional<std::string> GnomeKeyboardLayout::plainCharacter(std::uint16_t keyCode) const {
    return keymap_.plainCharacter(keyCode);
}

} // namespace kvip::gnome
