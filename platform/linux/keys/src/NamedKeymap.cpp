#include "kvip/linux/NamedKeymap.hpp"

#include "kvip/linux/XkbLetters.hpp"

namespace kvip::xkb {

NamedKeymap::NamedKeymap()
    : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref),
      keymap_(nullptr, xkb_keymap_unref) {}

void NamedKeymap::build(const std::string& layouts, const std::string& variants,
                        const std::string& options) {
    if (!context_)
        return;
    xkb_rule_names rules{};
    if (!layouts.empty()) {
        rules.layout = layouts.c_str();
        rules.variant = variants.c_str();
    }
    if (!options.empty())
        rules.options = options.c_str();
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

std::optional<std::string> NamedKeymap::plainCharacter(std::uint16_t keyCode) const {
    return keymap_ ? plainCharacterOnKeymap(keymap_.get(), 0, keyCode) : std::nullopt;
}

} // namespace kvip::xkb
