#pragma once

// What the end-to-end figure programs share: how a figure is printed, and where a gesture's
// shake completes.

#include "Gesture.hpp"

#include <QString>
#include <optional>
#include <vector>

namespace kvip::e2e {

// One "name value" line on standard output.
void report(const char* name, const QString& value);
// "median M unit (min, max, n)", or "n/a" for no values.
QString summary(std::vector<double> values, const char* unit);
// Index of the step that completes the shake, as the program's engine sees the gesture played
// from x = `originX`.
std::optional<std::size_t> completingStep(const std::vector<Step>& steps, double originX);

} // namespace kvip::e2e
