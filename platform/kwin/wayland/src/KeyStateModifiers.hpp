#pragma once

#include <array>
#include <cstdint>

struct org_kde_kwin_keystate;

namespace kvip::kwin {

// The ModifierFlag bit of a key that org_kde_kwin_keystate reports (its `key` enum), mapped
// through the keysym the key stands for, exactly as the X11 backend maps its modifiers.
std::uint64_t modifierFlagOfKeyStateKey(std::uint32_t key);

// The held modifiers as KWin pushes them over a bound org_kde_kwin_keystate: after fetchStates,
// KWin sends the state of every key again at each change of the modifiers or the locks.
class KeyStateModifiers {
public:
    // Takes over `keystate`, bound at `version`, and asks for the present states.
    KeyStateModifiers(org_kde_kwin_keystate* keystate, std::uint32_t version);
    ~KeyStateModifiers();
    KeyStateModifiers(const KeyStateModifiers&) = delete;
    KeyStateModifiers& operator=(const KeyStateModifiers&) = delete;

    // Version 5 added the modifiers; before it only the locks are reported.
    bool known() const { return version_ >= 5; }
    std::uint64_t flags() const { return flags_; }

private:
    static void stateChanged(void* data, org_kde_kwin_keystate*, std::uint32_t key,
                             std::uint32_t state);

    org_kde_kwin_keystate* keystate_;
    std::uint32_t version_;
    std::array<std::uint32_t, 8> states_{}; // by key; 0 is "unlocked", the key not in effect
    std::uint64_t flags_ = 0;               // worked out at each change, not at each read
};

} // namespace kvip::kwin
