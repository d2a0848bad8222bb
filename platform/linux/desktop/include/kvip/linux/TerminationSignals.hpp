#pragma once

#include <functional>

class QObject;

namespace kvip {

// Runs `handler` on the event loop of `context`'s thread when the process gets SIGINT, SIGTERM
// or SIGHUP (Ctrl+C, kill, the session or terminal ending), so that the program can finish its
// work and exit normally. The signal handler itself only writes a byte to a pipe that a socket
// notifier watches. A watchdog thread makes sure the signal ends the program within a second
// whatever the main thread is doing: when the loop has not taken the signal up within half a
// second (the main thread waits for something, say a file's open), or the program is still
// there 0.9 s after the signal, it ends the process as the signal would unhandled, without
// writing anything more. Installed once per process; the handler goes with `context`.
void onTerminationSignal(QObject* context, std::function<void()> handler);

} // namespace kvip
