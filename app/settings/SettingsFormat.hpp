#pragma once

#include <QString>
#include <string_view>

namespace kvip {

// The value on the slider's step grid: halves go away from zero, in double precision, so
// 1.15 with step 0.1 gives 1.1 (1.15 / 0.1 is just below 11.5).
double stepRounded(double value, double step);

// `format` (a printf format taking one double) in the C locale, with "." turned into ",".
QString withDecimalComma(const char* format, double value);

// A distance as a whole number of points, cut toward zero: 99.9 gives "99 pt".
QString wholePoints(double value);

// UTF-8 text of the core and the store as a QString.
inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kvip
