#include "pipeline/ShakeMonitor.hpp"

namespace kvip {

ShakeMonitor::ShakeMonitor(PointerMonitors& pointer) : pointer_(pointer) {}

ShakeMonitor::~ShakeMonitor() {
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
    auto receiver = boundTo(lifetime_, [this](const PointerEvent& event) { receive(event); });
    global_ = pointer_.addGlobalMonitor(shakeEventMask, receiver);
    // When the platform gave no global token the local monitor may already be in place.
    if (!local_) {
        local_ = pointer_.addLocalMonitor(shakeEventMask, [receiver](const PointerEvent& event) {
            receiver(event);
            return event;
        });
    }
}

void ShakeMonitor::stop() {
    if (global_) {
        pointer_.removeMonitor(*global_);
    }
    if (local_) {
        pointer_.removeMonitor(*local_);
    }
    global_.reset();
    local_.reset();
    engine_.reset();
    reportIdle();
}

void ShakeMonitor::receive(const PointerEvent& event) {
    // A click, a scroll or a drag ends any gesture.
    if (event.type != PointerEventType::mouseMoved || pointer_.pressedMouseButtons() != 0) {
        engine_.reset();
        reportIdle();
        return;
    }
    Point position = event.window ? event.window->convertPointToScreen(event.locationInWindow)
                                  : event.locationInWindow;
    auto before = engine_.progress();
    bool completed = engine_.feed(position.x, event.timestamp);
    auto after = engine_.progress();
    if (after <= 0 && before <= 0 && !completed) {
        return;
    }
    if (onProgress) {
        onProgress(position, after, completed);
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
