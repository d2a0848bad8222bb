#include "kvip/core/ShakeEngine.hpp"

#include <cstddef>

namespace kvip {

namespace {

// One value for each preset of the settings table, in its order.
template <typename Pick> constexpr auto eachPreset(Pick pick) {
    std::array<decltype(pick(setting::presets[0])), setting::presets.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = pick(setting::presets[i]);
    }
    return values;
}

} // namespace

const std::array<ShakeParameters, 3> ShakeParameters::presets =
    eachPreset([](const setting::Preset& preset) {
        return ShakeParameters{preset.minDistance, preset.minSpeed};
    });
const std::array<std::string_view, 3> ShakeParameters::presetLabels =
    eachPreset([](const setting::Preset& preset) { return preset.label; });

} // namespace kvip
