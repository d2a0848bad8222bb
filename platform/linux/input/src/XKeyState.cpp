/*
 * Tells which of the given position codes are held down, from one snapshot of the server's key
 * bitmap. Codes without a key count as not held, and a failed reply gives an empty set.
 */
#include "kvip/linux/XKeyState.hpp"

#include "kvip/linux/KeyPositions.hpp"
#include "kvip/linux/XConnection.hpp"

#include <cstdlib>
#include <memory>

namespace kvip::x11 {

std::unordered_set<std::uint16_t>
XKeyState::keysDown(const std::vector<std::uint16_t>& codes) const {
    std::unordered_set<std::uint16_t> down;
    if (codes.empty())
        return down; // nothing to ask the server
    xcb_connection_t* c = connection_.connection();
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    connection_.scheduleDispatch();
    if (!reply)
        return down;
    // Position 0 (A) is key code 38, which is bit 6 of byte 4.
    for (std::uint16_t code : codes) {
        if (auto keycode = xkb::keycodeOfPosition(code);
            keycode && (reply->keys[*keycode / 8] >> (*keycode % 8)) & 1)
            down.insert(code);
    }
    return down;
}

} // namespace kvip::x11
