/*
 * Turns the pointer events of a global monitor into lines of CSV text on a device. The constructor
 * writes the header before it registers the monitor, so the header comes first, and each event
 * then passes through record(). Text may wait in the stream's buffer until flush() or the
 * destructor pushes it out.
 */
#include "shell/TraceRecorder.hpp"

#include <QFileDevice>
#include <QIODevice>

namespace kvip {

TraceRecorder::TraceRecorder(PointerMonitors& pointer, QIODevice& output)
    : pointer_(pointer), out_(&output) {
    // The precision set in record() thus counts digits after the point, and a large timestamp such
    // as 1234567.5 becomes 1234567.500000, not an exponent.
    out_.setRealNumberNotation(QTextStream::FixedNotation);
    out_ << "time,x,y,event\n";
    token_ = pointer_.addGlobalMonitor(shakeEventMask,
                                       [this](const PointerEvent& event) { record(event); });
    pointer_.onRefused = boundTo(lifetime_, [this] {
        refused_ = true;
        if (onRefused) {
            onRefused();
        }
    });
}

TraceRecorder::~TraceRecorder() {
    // The monitor's callback captures `this`, so it is removed before the members go.
    if (token_) {
        pointer_.removeMonitor(*token_);
    }
    flush();
}

std::string_view TraceRecorder::eventName(PointerEventType type, std::uint64_t pressedButtons) {
    switch (type) {
    case PointerEventType::mouseMoved:
        return pressedButtons != 0 ? "drag" : "move";
    case PointerEventType::scrollWheel:
        return "scroll";
    case PointerEventType::leftMouseDown:
    case PointerEventType::rightMouseDown:
    case PointerEventType::otherMouseDown:
        break;
    }
    return "down";
}

void TraceRecorder::record(const PointerEvent& event) {
    const std::string_view name = eventName(event.type, event.pressedMouseButtons);
    // Microseconds and hundredths of a point: finer than any source of these events.
    out_.setRealNumberPrecision(6);
    out_ << event.timestamp << ',';
    out_.setRealNumberPrecision(2);
    out_ << event.location.x << ',' << event.location.y << ','
         << QLatin1String(name.data(), qsizetype(name.size())) << '\n';
    ++recorded_;
}

bool TraceRecorder::flush() {
    out_.flush();
    auto* file = qobject_cast<QFileDevice*>(out_.device());
    // A device that is not a file has no further buffer to push here, so only the stream's status
    // decides.
    const bool reachedFile = !file || file->flush();
    return out_.status() == QTextStream::Ok && reachedFile;
}

} // namespace kvip
