#pragma once

// Text in the settings window and the tray popup. Sizes are device-independent pixels
// ("points"), font sizes too: a 13 pt label is a 13 px font.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

namespace kvip {

// Text colours by role, named as the original toolkit names them: primary text, secondary and
// tertiary (dimmer) text from the palette's window text, and the red of errors.
enum class TextColor { label, secondaryLabel, tertiaryLabel, systemRed };

QColor textColor(TextColor role, const QPalette& palette);

// A wrapping label with a system font of `size` px and `weight`.
QLabel* label(const QString& text, double size, QFont::Weight weight, TextColor color);
QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color);

} // namespace kvip
