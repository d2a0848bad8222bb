#pragma once

#include "kvip/platform/Platform.hpp"

#include <QString>
#include <optional>

class QWidget;

namespace kvip {

// What the program says when the desktop withholds what shakes need: a message over the
// settings window (its title is the line a glance reads) and one line for the log.
struct DesktopShortfallTexts {
    QString title;
    QString text;
    QString informativeText;
    QString logLine;
};

// The texts of a shortfall; none for DesktopShortfall::none. `program` is the running binary's
// absolute path, which KWin's grant has to name.
std::optional<DesktopShortfallTexts> desktopShortfallTexts(DesktopShortfall shortfall,
                                                           const QString& program);

// The message over `window`; it deletes itself when closed.
void showDesktopShortfallNotice(QWidget* window, const DesktopShortfallTexts& texts);

} // namespace kvip
