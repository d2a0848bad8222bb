/*
 * Formats measured values as fixed-width lines and replays a gesture through ShakeEngine to find
 * the step at which it counts as a shake.
 */
#include "FigureReport.hpp"

#include "kvip/core/SettingsTable.hpp"
#include "kvip/core/ShakeEngine.hpp"

#include <algorithm>
#include <cstdio>

namespace kvip::e2e {

void report(const char* name, const QString& value) {
    std::printf("%-58s %s\n", name, value.toUtf8().constData());
    std::fflush(stdout);
}

QString summary(std::vector<double> values, const char* unit) {
    if (values.empty()) {
        return QStringLiteral("n/a");
    }
    std::sort(values.begin(), values.end());
    // QString fills the lowest-numbered place first, so the arguments follow %1 to %5, not reading
    // order. For an even count the upper middle value is taken: index 2 of 4.
    return QStringLiteral("median %1 %3 (min %2, max %4, n=%5)")
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.front(), 0, 'f', 1)
        .arg(QString::fromLatin1(unit))
        .arg(values.back(), 0, 'f', 1)
        .arg(values.size());
}

std::optional<std::size_t> completingStep(const std::vector<Step>& steps, double originX) {
    kvip::ShakeEngine engine;
    engine.timeWindow = kvip::setting::timeWindow.defaultValue;
    double x = originX;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        x += steps[i].dx;
        // Positions are the running sum of the steps.
        if (engine.feed(x, 100 + steps[i].at)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace kvip::e2e
