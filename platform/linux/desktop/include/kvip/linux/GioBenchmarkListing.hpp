#pragma once

#include <cstddef>

namespace kvip {

// GIO's own listing of every application (g_app_info_get_all), taken and dropped: the yardstick
// that the catalogue benchmark measures the catalogue's scan against. Returns the number listed.
std::size_t listApplicationsWithGio();

} // namespace kvip
