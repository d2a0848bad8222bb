#pragma once

#include "kvip/core/Lifetime.hpp"
#include "kvip/platform/PointerEvents.hpp"

#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>
#include <string_view>

class QIODevice;

namespace kvip {

// Writes the pointer events that the shake monitor would receive as a replayable trace: CSV
// with the header "time,x,y,event" and one line per event, "move", "drag" (movement with a
// button held), "down" (any button) or "scroll". Button releases never reach the monitor, so a
// trace holds none either.
class TraceRecorder {
public:
    // Starts recording at once into `output`, which must be open for writing.
    TraceRecorder(PointerMonitors& pointer, QIODevice& output);
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    // The trace word of an event, given the buttons held.
    static std::string_view eventName(PointerEventType type, std::uint64_t pressedButtons);

    // Pushes everything buffered to the device (to the file itself, for a file); false when
    // some of it could not be written (a full disk).
    bool flush();
    std::size_t recorded() const { return recorded_; }

    // Called once the source of the events turns the recorder away: nothing will be recorded.
    std::function<void()> onRefused;
    bool refused() const { return refused_; }

private:
    void record(const PointerEvent& event);

    PointerMonitors& pointer_;
    QTextStream out_;
    std::optional<MonitorToken> token_;
    std::size_t recorded_ = 0;
    bool refused_ = false;
    Lifetime lifetime_;
};

} // namespace kvip
