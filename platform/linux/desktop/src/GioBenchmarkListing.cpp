/*
 * Counts the applications GIO lists, then frees the list and its references.
 */
#include "kvip/linux/GioBenchmarkListing.hpp"

#include <gio/gio.h>

namespace kvip {

std::size_t listApplicationsWithGio() {
    GList* all = g_app_info_get_all();
    const std::size_t count = g_list_length(all);
    g_list_free_full(all, g_object_unref);
    return count;
}

} // namespace kvip
