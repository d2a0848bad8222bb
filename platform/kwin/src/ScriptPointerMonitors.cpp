/*
 * Turns the bridge's batches of samples into mouseMoved events for the installed monitors. The
 * monitor list decides whether samples flow: the first monitor added asks for them, the last one
 * removed stops them, and a script that starts anew is asked again if monitors remain.
 */
#include "ScriptPointerMonitors.hpp"

namespace kvip::kwin {

ScriptPointerMonitors::ScriptPointerMonitors(ScriptBridge& bridge, const Clock& clock,
                                             std::function<std::uint64_t()> heldModifiers,
                                             std::function<void(Point)> batchEnded)
    : bridge_(bridge), clock_(clock), heldModifiers_(std::move(heldModifiers)),
      batchEnded_(std::move(batchEnded)) {
    QObject::connect(&bridge_, &ScriptBridge::pointerSamples, &context_,
                     [this](const std::vector<ScriptSample>& samples) { receive(samples); });
    QObject::connect(&bridge_, &ScriptBridge::scriptStarted, &context_, [this] {
        if (!monitors_.empty())
            bridge_.request(startSamplesRequest());
    });
}

ScriptPointerMonitors::~ScriptPointerMonitors() {
    // The stop request is needed only if monitors are left; removing the last one has already sent
    // it.
    if (!monitors_.empty())
        bridge_.request(stopSamplesRequest());
}

std::optional<MonitorToken> ScriptPointerMonitors::addGlobalMonitor(std::uint64_t mask,
                                                                    Handler handler) {
    const bool first = monitors_.empty();
    const MonitorToken token = monitors_.add(mask, std::move(handler));
    if (first)
        bridge_.request(startSamplesRequest());
    return token;
}

void ScriptPointerMonitors::removeMonitor(MonitorToken token) {
    // An unknown token removes nothing, so it cannot send a second stop request.
    if (monitors_.remove(token) && monitors_.empty())
        bridge_.request(stopSamplesRequest());
}

void ScriptPointerMonitors::receive(const std::vector<ScriptSample>& samples) {
    // A batch can still arrive after the last monitor went; it is dropped before batchEnded_ hears
    // of it.
    if (samples.empty() || monitors_.empty())
        return;
    const double now = clock_.now();
    const std::uint64_t modifiers = heldModifiers_();
    batchEnded_(Point{double(samples.back().x), double(samples.back().y)});
    for (const ScriptSample& sample : samples) {
        PointerEvent event;
        event.type = PointerEventType::mouseMoved;
        event.location = {double(sample.x), double(sample.y)};
        // Ages are in milliseconds and the clock in seconds: with now at 10.0, an age of 250 gives
        // 9.75.
        event.timestamp = now - sample.ageMs / 1000.0;
        event.modifierFlags = modifiers;
        monitors_.deliver(event);
    }
}

} // namespace kvip::kwin
