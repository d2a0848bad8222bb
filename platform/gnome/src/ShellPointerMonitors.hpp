#pragma once

#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/platform/PointerMonitorList.hpp"

#include <QObject>

namespace kvip::gnome {

// Pointer events from the extension's samples. The shell sees the pointer over every window,
// the program's own included. Samples are asked for while at least one monitor is installed and
// the extension is there (again after it comes back). Clicks and scrolls that move nothing send
// no sample: a press shows as a button bit that was not set in the sample before.
class ShellPointerMonitors : public PointerMonitors {
public:
    explicit ShellPointerMonitors(ShellConnection& shell);
    ~ShellPointerMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorToken token) override;

private:
    void receive(const std::vector<ShellSample>& samples);
    void startSamples();

    ShellConnection& shell_;
    PointerMonitorList monitors_;
    std::uint64_t pressed_ = 0; // the buttons of the last sample
    QObject context_;           // the target of the shell's notifications; they end with it
};

} // namespace kvip::gnome
