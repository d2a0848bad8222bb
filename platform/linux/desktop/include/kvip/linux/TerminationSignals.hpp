#pragma once

#include <functional>

class QObject;

namespace kvip {

// Runs `handler` on the event loop of `context`'s thread when the process gets SIGINT, SIGTERM
// or SIGHUP (Ctrl+C, kill, the session or terminal ending), so that the program can finish its
// work and exit normally. The
// signal handler itself only writes a byte to a pipe that a socket notifier watches. Installed
// once per process; the handler goes with `context`.
void onTerminationSignal(QObject* context, std::function<void()> handler);

} // namespace kvip
