#pragma once

#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/linux/HandlerList.hpp"
#include "kvip/platform/PointerEvents.hpp"

#include <QObject>
#include <set>

namespace kvip::gnome {

// Pointer events from the extension's samples. The shell sees the pointer over every window,
// the program's own included, so local monitors never receive anything. Samples are asked for
// while at least one global monitor is installed and the extension is there (again after it
// comes back). Clicks and scrolls that move nothing send no sample: a press shows as a button
// bit that was not set in the sample before.
class ShellPointerMonitors : public PointerMonitors {
public:
    explicit ShellPointerMonitors(ShellConnection& shell);
    ~ShellPointerMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask,
                                                 GlobalHandler handler) override;
    std::optional<MonitorToken> addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    std::uint64_t pressedMouseButtons() const override { return pressed_; }
    Point mouseLocation() const override { return location_; }

private:
    struct Monitor {
        std::uint64_t mask = 0; // 0 for a local monitor
        GlobalHandler handler;
    };
    void receive(const std::vector<ShellSample>& samples);
    void startSamples();

    ShellConnection& shell_;
    x11::HandlerList<Monitor> monitors_;
    std::set<std::uint64_t> globals_;
    std::uint64_t pressed_ = 0;
    Point location_;
    QObject context_; // the target of the shell's notifications; they end with it
};

} // namespace kvip::gnome
