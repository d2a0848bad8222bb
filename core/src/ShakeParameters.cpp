#include "kvip/core/ShakeEngine.hpp"

namespace kvip {

// "Mellem" holds the settings' default thresholds.
const std::array<ShakeParameters, 3> ShakeParameters::presets = {
    ShakeParameters{140.0, 1.6}, ShakeParameters{}, ShakeParameters{70.0, 0.9}};
const std::array<std::string_view, 3> ShakeParameters::presetLabels = {"Lav", "Mellem", "Høj"};

} // namespace kvip
