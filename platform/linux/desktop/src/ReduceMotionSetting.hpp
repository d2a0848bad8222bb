#pragma once

#include <gio/gio.h>

namespace kvip {

// Whether the user asked the desktop for less motion: GNOME's enable-animations switched off
// when its schema is installed, else KDE's animation speed set to 0 in kdeglobals, else no.
class ReduceMotionSetting {
public:
    ReduceMotionSetting();
    ~ReduceMotionSetting();
    ReduceMotionSetting(const ReduceMotionSetting&) = delete;
    ReduceMotionSetting& operator=(const ReduceMotionSetting&) = delete;

    bool reduceMotion() const;

private:
    // Null when the GNOME schema (or its key) is not installed; asking GSettings for a missing
    // schema would abort the program.
    GSettings* gnomeInterface_ = nullptr;
};

} // namespace kvip
