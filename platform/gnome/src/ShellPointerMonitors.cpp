#include "ShellPointerMonitors.hpp"

#include "kvip/gnome/ShellSamples.hpp"

namespace kvip::gnome {

ShellPointerMonitors::ShellPointerMonitors(ShellConnection& shell) : shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::pointerSamples, &context_,
                     [this](const std::vector<ShellSample>& samples) { receive(samples); });
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        if (!globals_.empty())
            startSamples();
    });
    QObject::connect(&shell_, &ShellConnection::refused, &context_, [this] {
        if (onRefused)
            onRefused();
    });
    // Nothing arrives while the extension is away; a button held then is not known to be held.
    QObject::connect(&shell_, &ShellConnection::vanished, &context_, [this] { pressed_ = 0; });
}

ShellPointerMonitors::~ShellPointerMonitors() {
    if (!globals_.empty())
        shell_.send(QStringLiteral("StopPointerSamples"));
}

void ShellPointerMonitors::startSamples() {
    shell_.send(QStringLiteral("StartPointerSamples"));
}

std::optional<MonitorToken> ShellPointerMonitors::addGlobalMonitor(std::uint64_t mask,
                                                                   GlobalHandler handler) {
    const std::uint64_t id = monitors_.add(Monitor{mask, std::move(handler)});
    globals_.insert(id);
    if (globals_.size() == 1)
        startSamples();
    return MonitorToken{id};
}

std::optional<MonitorToken> ShellPointerMonitors::addLocalMonitor(std::uint64_t, LocalHandler) {
    return MonitorToken{monitors_.add(Monitor{})};
}

void ShellPointerMonitors::removeMonitor(MonitorToken token) {
    monitors_.remove(token.id);
    if (globals_.erase(token.id) && globals_.empty())
        shell_.send(QStringLiteral("StopPointerSamples"));
}

void ShellPointerMonitors::receive(const std::vector<ShellSample>& samples) {
    for (const ShellSample& sample : samples) {
        const std::uint64_t pressed = pressedButtonsOfMask(sample.mask);
        PointerEvent event;
        event.type = eventTypeOfSample(pressed_, pressed);
        event.locationInWindow = {sample.x, sample.y};
        event.timestamp = secondsOfShellTime(sample.timeMs);
        event.modifierFlags = modifierFlagsOfMask(sample.mask);
        pressed_ = pressed;
        location_ = event.locationInWindow;
        const std::uint64_t bit = eventMaskBit(event.type);
        monitors_.forEach([&](const Monitor& monitor) {
            if (monitor.mask & bit)
                monitor.handler(event);
        });
    }
}

} // namespace kvip::gnome
