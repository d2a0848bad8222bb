#pragma once

// Pointer events from anywhere on the X screen, from XInput2 raw events selected on the root
// window for every master device (XI 2.1 or later, so they keep arriving while another client
// holds a grab or the window manager drags a window).

#include "kvip/platform/PointerEvents.hpp"

#include <memory>

namespace kvip::x11 {

class XConnection;

class XInputPointerMonitors : public PointerMonitors {
public:
    // `pixelsPerPoint`: the screen's device pixel ratio (events are reported in points). The
    // connection must outlive the monitors.
    XInputPointerMonitors(XConnection& connection, double pixelsPerPoint);
    ~XInputPointerMonitors() override;
    XInputPointerMonitors(const XInputPointerMonitors&) = delete;
    XInputPointerMonitors& operator=(const XInputPointerMonitors&) = delete;

    // Whether the server offers raw events; without them no global monitor can be added.
    bool available() const;

    // Raw events report the program's own windows as well, so one kind of monitor sees all.
    // The buttons an event carries come from the presses and releases seen, not a query: a
    // query answers for "now", which may already be past the release of the event at hand.
    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorToken token) override;
    // The pointer's global position now.
    Point mouseLocation() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvip::x11
