#pragma once

#include "kvip/platform/HandlerList.hpp"
#include "kvip/platform/PointerEvents.hpp"

namespace kvip {

// The monitors a backend's PointerMonitors keeps, each with its event mask. A monitor may add
// or remove monitors, itself included, while it runs.
class PointerMonitorList {
public:
    MonitorToken add(std::uint64_t mask, PointerMonitors::Handler handler);
    // False when there was no such monitor.
    bool remove(MonitorToken token);
    bool empty() const { return monitors_.empty(); }

    // Hands the event to every monitor whose mask holds its type, in the order they were added.
    void deliver(const PointerEvent& event);

private:
    struct Monitor {
        std::uint64_t mask;
        PointerMonitors::Handler handler;
    };
    HandlerList<Monitor> monitors_;
};

} // namespace kvip
