#pragma once

#include "kvip/platform/Platform.hpp"

namespace kvip {

// The backend for the session the program runs in: the first in the list that serves it.
const Backend& sessionBackend();

} // namespace kvip
