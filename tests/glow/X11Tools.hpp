#pragma once

// Reads what the X server knows about windows through the standard command-line tools, so the
// tests see the server's view rather than Qt's.

#include "kvip/testsupport/Command.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QRegularExpression>
#include <QString>
#include <QWidget>

namespace kvip::testing {

// One field of `xwininfo -id` ("Map State", "Override Redirect State", "Depth", ...).
inline QString windowInfo(const QWidget& window, const QString& field) {
    const QString info = runCommand(QStringLiteral("xwininfo"),
                                    {QStringLiteral("-id"), QString::number(window.winId())})
                             .output;
    const QRegularExpression line(QRegularExpression::escape(field) + QStringLiteral(":\\s*(.*)"));
    return line.match(info).captured(1).trimmed();
}

// The window id in the root's _NET_ACTIVE_WINDOW, or 0.
inline quint64 activeWindowId() {
    const QString out = runCommand(QStringLiteral("xprop"),
                                   {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                            .output;
    const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-f]+)"));
    return id.match(out).captured(1).toULongLong(nullptr, 16);
}

inline bool waitForWindowInfo(const QWidget& window, const QString& field, const QString& value) {
    return waitUntil([&] { return windowInfo(window, field) == value; });
}

} // namespace kvip::testing
