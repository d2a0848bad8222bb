#pragma once

// Counts messages of one kind on the session bus as a bus monitor, whoever they are sent to, so
// that a figure does not depend on which client listens; and the samples they carry.

#include <atomic>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMessage GDBusMessage;

namespace kvip::bench {

class BusMonitor {
public:
    // How many samples `message` carries, or -1 when it is not one to count. Called on GDBus's
    // worker thread.
    using SampleCount = long (*)(GDBusMessage* message);
    // `rule`: the bus's match rule for the messages to look at.
    BusMonitor(const char* rule, SampleCount samplesOf);
    ~BusMonitor();
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    // False when the bus refused to make this connection a monitor.
    bool ok() const { return connection_ != nullptr; }
    long messageCount() const { return messages_; }
    long samples() const { return samples_; }
    void clear();

private:
    GDBusConnection* connection_ = nullptr;
    SampleCount samplesOf_;
    // Written on GDBus's worker thread.
    std::atomic<long> messages_{0};
    std::atomic<long> samples_{0};
    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage*, int incoming, void* self);
};

} // namespace kvip::bench
