#include "settings/SettingsFormat.hpp"

#include <cmath>

namespace kvip {

double stepRounded(double value, double step) {
    return step * std::round(value / step);
}

QString withDecimalComma(const char* format, double value) {
    // QString::asprintf formats numbers without the process locale.
    return QString::asprintf(format, value).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString wholePoints(double value) {
    return QString::number(static_cast<long long>(std::trunc(value))) + QStringLiteral(" pt");
}

} // namespace kvip
