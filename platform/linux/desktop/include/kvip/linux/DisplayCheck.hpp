#pragma once

#include <memory>
#include <string>

namespace kvip {

// A connection to the X display named by DISPLAY, opened before the toolkit connects, because
// the toolkit aborts the process (with a core dump) when it cannot. Keep it until the toolkit
// has connected: a server whose last client leaves resets, and refuses connections meanwhile.
// None when the display does not accept a connection; then `error`, when given, gets a sentence
// for the user.
std::shared_ptr<void> holdDisplay(std::string* error);

} // namespace kvip
