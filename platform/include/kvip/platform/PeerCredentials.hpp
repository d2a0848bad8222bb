#pragma once

#include <QtGlobal>

namespace kvip {

// Whether the process at the other end of a connected local socket runs as this user (as the
// kernel saw it when that end connected or started listening).
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace kvip
