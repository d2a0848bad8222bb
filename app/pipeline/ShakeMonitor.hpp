#pragma once

#include "kvip/core/Lifetime.hpp"
#include "kvip/core/ShakeEngine.hpp"
#include "kvip/platform/PointerEvents.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kvip {

// Feeds pointer movement from anywhere on screen to the shake engine and reports progress
// and completed shakes.
class ShakeMonitor {
public:
    explicit ShakeMonitor(PointerMonitors& pointer);
    ~ShakeMonitor();
    ShakeMonitor(const ShakeMonitor&) = delete;
    ShakeMonitor& operator=(const ShakeMonitor&) = delete;

    std::function<void(std::uint64_t modifierFlags)> onShake;
    // (position or none, progress, completed)
    std::function<void(std::optional<Point>, std::int64_t, bool)> onProgress;

    void configure(bool enabled, const ShakeParameters& parameters, double timeWindow);

    const ShakeEngine& engine() const { return engine_; }
    bool monitoring() const { return global_.has_value(); }

private:
    void start();
    void stop();
    void receive(const PointerEvent& event);
    void reportIdle();

    PointerMonitors& pointer_;
    std::optional<MonitorToken> global_;
    ShakeEngine engine_;
    // Handlers given to the platform are bound to it: they do nothing once the monitor is gone.
    Lifetime lifetime_;
};

} // namespace kvip
