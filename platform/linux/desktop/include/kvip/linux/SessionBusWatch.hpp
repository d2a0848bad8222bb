#pragma once

#include <functional>

class QObject;

namespace kvip {

// Runs `handler` on the event loop of `context`'s thread once the session bus goes away (the
// bus daemon ended or the session is over). GIO's shared connection to it, which GIO's own parts
// (dconf settings, application launches) use as well, would otherwise end the process with a
// SIGTERM of its own, indistinguishable from a user's. Does nothing when there is no session
// bus. Installed once per process; the handler goes with `context`.
void onSessionBusLost(QObject* context, std::function<void()> handler);

} // namespace kvip
