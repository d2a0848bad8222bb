#pragma once

// Counts the extension's pointer-sample signals on the session bus as a bus monitor, whoever
// they are sent to, so that the figures do not depend on which client listens.

#include <atomic>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMessage GDBusMessage;

namespace kvip::bench {

class SampleMonitor {
public:
    SampleMonitor();
    ~SampleMonitor();
    SampleMonitor(const SampleMonitor&) = delete;
    SampleMonitor& operator=(const SampleMonitor&) = delete;

    // False when the bus refused to make this connection a monitor.
    bool ok() const { return connection_ != nullptr; }
    long signalCount() const { return signals_; }
    long samples() const { return samples_; }
    void clear();

private:
    GDBusConnection* connection_ = nullptr;
    // Written on GDBus's worker thread.
    std::atomic<long> signals_{0};
    std::atomic<long> samples_{0};
    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage*, int incoming, void* self);
};

} // namespace kvip::bench
