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

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask,
                                                 GlobalHandler handler) override;
    // Raw events already report the program's own windows to the global monitors, so a local
    // monitor never receives anything on X11; it exists so callers need not know that.
    std::optional<MonitorToken> addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    // From the presses and releases seen, not a query: a query answers for "now", which may
    // already be past the release of the event being handled.
    std::uint64_t pressedMouseButtons() const override;
    Point mouseLocation() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvip::x11
