#pragma once

#include "ScriptBridge.hpp"
#include "kvip/platform/Clock.hpp"
#include "kvip/platform/PointerMonitorList.hpp"

#include <QObject>
#include <functional>

namespace kvip::kwin {

// Pointer events from the KWin script's batched positions: movement only (KWin tells a script
// nothing of buttons, so a click or a drag does not show), with the modifiers held when the
// batch arrives and each sample's time on the program's clock. Samples are asked for while at
// least one monitor is installed and the script runs (again after it starts anew).
class ScriptPointerMonitors : public PointerMonitors {
public:
    // `heldModifiers` gives the ModifierFlag bits held now; `batchEnded` gets the last position
    // of each batch before its events are delivered (the glow follows it).
    ScriptPointerMonitors(ScriptBridge& bridge, const Clock& clock,
                          std::function<std::uint64_t()> heldModifiers,
                          std::function<void(Point)> batchEnded);
    ~ScriptPointerMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask, Handler handler) override;
    void removeMonitor(MonitorToken token) override;

private:
    void receive(const std::vector<ScriptSample>& samples);

    ScriptBridge& bridge_;
    const Clock& clock_;
    std::function<std::uint64_t()> heldModifiers_;
    std::function<void(Point)> batchEnded_;
    PointerMonitorList monitors_;
    QObject context_; // the target of the bridge's notifications; they end with it
};

} // namespace kvip::kwin
