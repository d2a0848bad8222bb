/*
 * Rounds a setting's value to a step grid and formats it as text with its unit, in two functions
 * that keep no state.
 */
#include "settings/SettingsFormat.hpp"

#include <cmath>

namespace kvip {

// `step` must not be zero, since the value is divided by it.
double stepRounded(double value, double step) {
    return step * std::round(value / step);
}

QString shownValue(const setting::Range<double>& range, double value) {
    // QString::asprintf formats numbers without the process locale.
    const QString number = range.decimals == 0
                               ? QString::number(static_cast<long long>(std::trunc(value)))
                               : QString::asprintf("%.*f", range.decimals, value)
                                     .replace(QLatin1Char('.'), QLatin1Char(','));
    // A range without a unit gets no trailing space.
    return range.unit.empty() ? number : number + QLatin1Char(' ') + fromUtf8(range.unit);
}

} // namespace kvip
