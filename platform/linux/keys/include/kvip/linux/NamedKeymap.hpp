#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace kvip::xkb {

// The keymap of the layouts a desktop's settings name (layouts, their variants and the xkb
// options, each list joined with commas as xkb takes them), built by xkbcommon; with no layout
// named, xkbcommon's default (the XKB_DEFAULT_* variables, else us). Its first group stands for
// the current one: a Wayland client learns the compositor's keymap only while it has the
// keyboard focus. None until the first build.
class NamedKeymap {
public:
    NamedKeymap();
    void build(const std::string& layouts, const std::string& variants, const std::string& options);
    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const;

private:
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_;
};

} // namespace kvip::xkb
