#pragma once

#include "catalog/AppCatalog.hpp"

#include <string>
#include <vector>

namespace kvip {

// Sorts by name the way a file manager does: case-insensitive, digits by numeric value, in the
// user's locale. Safe on any thread.
void sortByName(std::vector<InstalledApp>& apps);

} // namespace kvip
