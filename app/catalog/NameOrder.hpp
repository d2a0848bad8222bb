#pragma once

#include "catalog/AppCatalog.hpp"

#include <string>
#include <vector>

namespace kvip {

// The name shown for an application: the platform's display name with every ".app" removed, so
// a name that still shows a bundle extension loses it.
std::string displayNameWithoutExtension(std::string name);

// Sorts by name the way a file manager does: case-insensitive, digits by numeric value, in the
// user's locale. Safe on any thread.
void sortByName(std::vector<InstalledApp>& apps);

} // namespace kvip
