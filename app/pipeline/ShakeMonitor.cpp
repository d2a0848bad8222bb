/*
 * Turns pointer events into calls of onProgress and onShake. Movement goes from the global monitor
 * through receive to the engine, whose progress before and after a sample decides what is
 * reported. Changed tuning, a stop, or an event other than plain movement resets the engine and
 * reports idle.
 */
#include "pipeline/ShakeMonitor.hpp"

namespace kvip {

ShakeMonitor::ShakeMonitor(PointerMonitors& pointer) : pointer_(pointer) {}

ShakeMonitor::~ShakeMonitor() {
    // onProgress can still be called from here, through stop, so what it captures must outlive the
    // monitor.
    stop();
}

void ShakeMonitor::configure(bool enabled, const ShakeParameters& parameters, double timeWindow) {
    if (engine_.parameters.minDistance != parameters.minDistance ||
        engine_.parameters.minSpeed != parameters.minSpeed || engine_.timeWindow != timeWindow) {
        engine_.parameters = parameters;
        engine_.timeWindow = timeWindow;
        engine_.reset();
        reportIdle();
    }
    if (enabled) {
        start();
    } else {
        stop();
    }
}

void ShakeMonitor::start() {
    if (global_) {
        return;
    }
    global_ = pointer_.addGlobalMonitor(
        shakeEventMask, boundTo(lifetime_, [this](const PointerEvent& event) { receive(event); }));
}

void ShakeMonitor::stop() {
    if (global_) {
        pointer_.removeMonitor(*global_);
    }
    global_.reset();
    engine_.reset();
    reportIdle();
}

void ShakeMonitor::receive(const PointerEvent& event) {
    // A click, a scroll or a drag ends any gesture.
    if (event.type != PointerEventType::mouseMoved || event.pressedMouseButtons != 0) {
        engine_.reset();
        reportIdle();
        return;
    }
    auto before = engine_.progress();
    bool completed = engine_.feed(event.location.x, event.timestamp);
    auto after = engine_.progress();
    // A fall from 2 to 0 is still reported, so listeners see the gesture end; 0 to 0 is not.
    if (after <= 0 && before <= 0 && !completed) {
        return;
    }
    if (onProgress) {
        onProgress(event.location, after, completed);
    }
    if (completed && onShake) {
        onShake(event.modifierFlags);
    }
}

void ShakeMonitor::reportIdle() {
    if (onProgress) {
        onProgress(std::nullopt, 0, false);
    }
}

} // namespace kvip
