#pragma once

#include "kvip/linux/NamedKeymap.hpp"
#include "kvip/platform/KeyboardLayout.hpp"

#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace kvip::kwin {

// The keyboard layouts the user chose in Plasma's settings ($XDG_CONFIG_HOME/kxkbrc, group
// Layout: LayoutList, VariantList and Options, when Use is true), as one keymap of those
// groups. The file is read again when its modification time has changed since the last look.
// Without the file, or with Plasma leaving the layouts alone, the keymap is xkbcommon's default.
class KWinKeyboardLayout : public KeyboardLayout {
public:
    KWinKeyboardLayout();

    std::optional<std::string> plainCharacter(std::uint16_t keyCode) const override;

private:
    void refresh() const;

    // The file's modification time; none while there is no file.
    using Stamp = std::optional<std::pair<std::time_t, long>>;
    std::string path_;
    mutable Stamp seen_;
    mutable bool built_ = false;
    mutable xkb::NamedKeymap keymap_;
};

} // namespace kvip::kwin
