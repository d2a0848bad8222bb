/*
 * Prints Qt values through GoogleTest's PrintTo hook, which is found by argument-dependent lookup
 * because the overloads share the Qt types' global namespace.
 */
#pragma once

// Readable GoogleTest failure messages for Qt values.

#include <QColor>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}
inline void PrintTo(const QColor& color, std::ostream* out) {
    *out << color.name(QColor::HexArgb).toStdString();
}
