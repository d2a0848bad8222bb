#pragma once

#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/Wait.hpp"

namespace kvip::testing {

// Where the fake workspace says an application with this ID is installed.
inline std::string desktopEntry(const std::string& id) {
    return "/usr/share/applications/" + id + ".desktop";
}

} // namespace kvip::testing
