/*
 * Translates the shell's mask into the program's modifier flags and button bits, and derives an
 * event type from two sets of buttons. The functions keep no state; the caller holds the earlier
 * buttons.
 */
#include "kvip/gnome/ShellSamples.hpp"

#include "kvip/platform/ModifierFlags.hpp"

namespace kvip::gnome {

std::uint64_t modifierFlagsOfMask(std::uint32_t mask) {
    std::uint64_t flags = 0;
    if (mask & shellMask::lock)
        flags |= ModifierFlag::capsLock;
    if (mask & shellMask::shift)
        flags |= ModifierFlag::shift;
    if (mask & shellMask::control)
        flags |= ModifierFlag::control;
    if (mask & (shellMask::mod1 | shellMask::mod5))
        flags |= ModifierFlag::option;
    if (mask & (shellMask::mod4 | shellMask::super))
        flags |= ModifierFlag::command;
    return flags;
}

// Buttons 2 and 3 change places: button3 becomes bit 1 and button2 bit 2. eventTypeOfSample relies
// on this when it reads 2 as the right button.
std::uint64_t pressedButtonsOfMask(std::uint32_t mask) {
    std::uint64_t buttons = 0;
    if (mask & shellMask::button1)
        buttons |= 1u << 0;
    if (mask & shellMask::button3)
        buttons |= 1u << 1;
    if (mask & shellMask::button2)
        buttons |= 1u << 2;
    if (mask & shellMask::button4)
        buttons |= 1u << 3;
    if (mask & shellMask::button5)
        buttons |= 1u << 4;
    return buttons;
}

PointerEventType eventTypeOfSample(std::uint64_t pressedBefore, std::uint64_t pressedNow) {
    // Keeps only newly set bits: 1 then 3 leaves 2, a right press, while 3 then 1 leaves 0, a
    // move. If several are new, one event is given, left first, then right.
    const std::uint64_t pressed = pressedNow & ~pressedBefore;
    if (pressed & 1u)
        return PointerEventType::leftMouseDown;
    if (pressed & 2u)
        return PointerEventType::rightMouseDown;
    if (pressed)
        return PointerEventType::otherMouseDown;
    return PointerEventType::mouseMoved;
}

} // namespace kvip::gnome
