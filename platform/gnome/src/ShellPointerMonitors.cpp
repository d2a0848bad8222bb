/*
 * Turns the extension's samples into pointer events for the installed monitors. The first monitor
 * starts the stream and removing the last one stops it. Each sample's buttons are compared with
 * those of the sample before, which is how presses are found.
 */
#include "ShellPointerMonitors.hpp"

#include "kvip/gnome/ShellSamples.hpp"

namespace kvip::gnome {

ShellPointerMonitors::ShellPointerMonitors(ShellConnection& shell) : shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::pointerSamples, &context_,
                     [this](const std::vector<ShellSample>& samples) { receive(samples); });
    // A start sent while the extension was away is lost, and a new instance knows of none, so it
    // is sent again.
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        if (!monitors_.empty())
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
    if (!monitors_.empty())
        shell_.send(QStringLiteral("StopPointerSamples"));
}

void ShellPointerMonitors::startSamples() {
    shell_.send(QStringLiteral("StartPointerSamples"));
}

std::optional<MonitorToken> ShellPointerMonitors::addGlobalMonitor(std::uint64_t mask,
                                                                   Handler handler) {
    // Read before add, after which the list is no longer empty.
    const bool first = monitors_.empty();
    const MonitorToken token = monitors_.add(mask, std::move(handler));
    if (first)
        startSamples();
    return token;
}

void ShellPointerMonitors::removeMonitor(MonitorToken token) {
    // The result of remove is tested too, so an unknown token on an empty list sends no extra
    // stop.
    if (monitors_.remove(token) && monitors_.empty())
        shell_.send(QStringLiteral("StopPointerSamples"));
}

void ShellPointerMonitors::receive(const std::vector<ShellSample>& samples) {
    for (const ShellSample& sample : samples) {
        const std::uint64_t pressed = pressedButtonsOfMask(sample.mask);
        PointerEvent event;
        event.type = eventTypeOfSample(pressed_, pressed);
        event.location = {sample.x, sample.y};
        event.timestamp = secondsOfShellTime(sample.timeMs);
        event.modifierFlags = modifierFlagsOfMask(sample.mask);
        event.pressedMouseButtons = pressed;
        // Stored inside the loop so that each sample in a batch is compared with its predecessor:
        // buttons 0, 1, 1, 0 give a move, a left press and two moves, with no event for the
        // release.
        pressed_ = pressed;
        monitors_.deliver(event);
    }
}

} // namespace kvip::gnome
