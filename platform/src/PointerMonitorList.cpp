/*
 * Keeps handlers, each with a mask of event types, and passes a delivered event to those whose
 * mask holds its type's bit.
 */
#include "kvip/platform/PointerMonitorList.hpp"

namespace kvip {

MonitorToken PointerMonitorList::add(std::uint64_t mask, PointerMonitors::Handler handler) {
    return MonitorToken{monitors_.add(Monitor{mask, std::move(handler)})};
}

// The token carries the id that add got from monitors_.
bool PointerMonitorList::remove(MonitorToken token) {
    return monitors_.remove(token.id);
}

void PointerMonitorList::deliver(const PointerEvent& event) {
    const std::uint64_t bit = eventMaskBit(event.type);
    monitors_.forEach([&](const Monitor& monitor) {
        if (monitor.mask & bit)
            monitor.handler(event);
    });
}

} // namespace kvip
