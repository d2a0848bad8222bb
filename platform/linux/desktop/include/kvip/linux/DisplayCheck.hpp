#pragma once

#include <string>

namespace kvip {

// Whether the X display named by DISPLAY accepts a connection. Checked before the toolkit
// connects, because the toolkit aborts the process (with a core dump) when it cannot.
// On failure `error`, when given, gets a sentence for the user.
bool displayReachable(std::string* error);

} // namespace kvip
