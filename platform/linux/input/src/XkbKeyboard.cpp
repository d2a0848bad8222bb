#include "XkbKeyboard.hpp"

#include "kvip/linux/ModifierKeysyms.hpp"
#include "kvip/platform/ModifierFlags.hpp"

#include <cstdlib>
// xkb.h names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace kvip::x11 {

namespace {

constexpr std::uint16_t selectedEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                         XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                         XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
constexpr std::uint16_t mapParts =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
// xkb_state_update_mask() takes base, latched and locked values separately, so a change in any of
// them has to be announced, not only one in the effective value.
constexpr std::uint16_t stateParts =
    XCB_XKB_STATE_PART_MODIFIER_STATE | XCB_XKB_STATE_PART_MODIFIER_BASE |
    XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK |
    XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
    XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

} // namespace

XkbKeyboard::XkbKeyboard(XConnection& connection)
    : connection_(connection), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref),
      keymap_(nullptr, xkb_keymap_unref), state_(nullptr, xkb_state_unref) {
    xcb_connection_t* c = connection_.connection();
    if (!context_ || !xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                  XKB_X11_MIN_MINOR_XKB_VERSION,
                                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                  nullptr, &xkbEvent_, nullptr))
        return;
    deviceId_ = xkb_x11_get_core_keyboard_device_id(c);
    if (deviceId_ < 0)
        return;
    xcb_xkb_select_events_details_t details{};
    // The first field names the details to change and the second their new values; equal fields
    // turn all the named ones on.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES | XCB_XKB_NKN_DETAIL_DEVICE_ID;
    details.newKeyboardDetails = details.affectNewKeyboard;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    // Map events take their parts from the two mapParts arguments, the other two kinds from
    // details.
    xcb_xkb_select_events_aux(c, static_cast<xcb_xkb_device_spec_t>(deviceId_), selectedEvents, 0,
                              0, mapParts, mapParts, &details);
    handlerId_ = connection_.addEventHandler([this](const auto& event) { handle(event); });
    // Read after the events are selected: a change made during the read is then announced and
    // leads to another rebuild.
    rebuild();
}

XkbKeyboard::~XkbKeyboard() {
    // 0 is left when the constructor returned before registering the handler.
    if (handlerId_)
        connection_.removeEventHandler(handlerId_);
}

xkb_layout_index_t XkbKeyboard::group() const {
    return state_ ? xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
}

void XkbKeyboard::updateModifierFlags() {
    modifierFlags_ = 0;
    if (!state_)
        return;
    // Keymaps from the server list the eight real modifiers first, in their X order.
    const xkb_mod_mask_t held = xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_EFFECTIVE);
    // Shift and Mod1 held give the mask 0b1001, so entries 0 and 3 are joined.
    for (std::size_t bit = 0; bit < flagsOfModifier_.size(); ++bit)
        if (held & (1u << bit))
            modifierFlags_ |= flagsOfModifier_[bit];
}

void XkbKeyboard::handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by a client. All XKB events share one event number and differ
    // in xkbType.
    if ((event.response_type & 0x7f) != xkbEvent_)
        return;
    // The type, time and device have the same place in every XKB event; the remaining fields are
    // read only for a state event.
    const auto& any = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    if (any.deviceID != deviceId_)
        return;
    switch (any.xkbType) {
    case XCB_XKB_STATE_NOTIFY:
        connection_.noteInputTime(any.time);
        // The server has already worked out these values, so they replace the local ones; no key
        // presses are fed to the state.
        if (state_)
            xkb_state_update_mask(state_.get(), any.baseMods, any.latchedMods, any.lockedMods,
                                  static_cast<xkb_layout_index_t>(any.baseGroup),
                                  static_cast<xkb_layout_index_t>(any.latchedGroup),
                                  any.lockedGroup);
        updateModifierFlags();
        break;
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        rebuild();
        break;
    default:
        break;
    }
}

void XkbKeyboard::rebuild() {
    xcb_connection_t* c = connection_.connection();
    // A failed read leaves the previous keymap and state in use.
    if (xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_.get(), c, deviceId_,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        // The old state holds its own reference to the old keymap, so the keymap can be replaced
        // first. mapModifiers() needs the new keymap, and updateModifierFlags() needs the table
        // that it fills.
        keymap_.reset(keymap);
        state_.reset(xkb_x11_state_new_from_device(keymap, c, deviceId_));
        mapModifiers();
        updateModifierFlags();
    }
    connection_.scheduleDispatch();
}

void XkbKeyboard::mapModifiers() {
    // Which real modifier carries Alt or Super depends on the modifier map (xmodmap, XKB
    // options), so read it rather than assuming Mod1 and Mod4.
    flagsOfModifier_ = {ModifierFlag::shift, ModifierFlag::capsLock, ModifierFlag::control};
    xcb_connection_t* c = connection_.connection();
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (!reply)
        return;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            const xkb_keysym_t* syms = nullptr;
            const int count =
                keycode ? xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, 0, 0, &syms) : 0;
            for (int s = 0; s < count; ++s)
                flagsOfModifier_[static_cast<std::size_t>(modifier)] |=
                    xkb::modifierFlagOfKeysym(syms[s]);
        }
    }
}

} // namespace kvip::x11
