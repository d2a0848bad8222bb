#pragma once

#include "kvip/core/SettingsTable.hpp"

#include <QString>
#include <string_view>

namespace kvip {

// The value on the slider's step grid: halves go away from zero, in double precision, so
// 1.15 with step 0.1 gives 1.1 (1.15 / 0.1 is just below 11.5).
double stepRounded(double value, double step);

// `value` as a number of `range` is shown: with its decimals and a decimal comma, in the C
// locale and without grouping ("1,2 pt/ms"), or with none as the whole number cut toward zero
// ("99 pt" for 99.9); then the range's unit.
QString shownValue(const setting::Range<double>& range, double value);

// UTF-8 text of the core and the store as a QString.
inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kvip
