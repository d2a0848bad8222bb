#include "Tray.hpp"

#include <QRegularExpression>

namespace kvip::e2e::tray {

namespace {

void clickAt(int x, int y) {
    runCommand(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                QStringLiteral("click"), QStringLiteral("1")});
}

// The menu: a window of the program at least as wide as the menu's 304-point rows.
std::optional<Window> menu(qint64 kvipPid) {
    for (const Window& window : desktop::visibleWindowsOf(kvipPid)) {
        if (window.width >= 304 && window.width < 500 && window.height > 100) {
            return window;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Window> icon(qint64) {
    // Embedded icons carry no process ID: look for the program's small window (WM_CLASS
    // "kvip-ai") in the tray strip along the top edge. The tray keeps its own holder window
    // after an icon leaves, so the holder does not count.
    const QString tree =
        runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .output;
    const QRegularExpression embedded(QStringLiteral(
        R"(^\s*(0x[0-9a-f]+) .*\("kvip-ai" "kvip-ai"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$)"));
    for (const QString& line : tree.split(QLatin1Char('\n'))) {
        const auto match = embedded.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const Window window{match.captured(1), match.captured(4).toInt(), match.captured(5).toInt(),
                            match.captured(2).toInt(), match.captured(3).toInt()};
        if (window.width >= 16 && window.width <= 48 && window.height <= 48 && window.y < 48) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<Window> openMenu(qint64 kvipPid) {
    std::optional<Window> found;
    // The program waits for a StatusNotifierItem host before it settles for XEmbed.
    if (!waitUntil([&] { return icon(kvipPid).has_value(); }, 20000)) {
        return std::nullopt;
    }
    // An icon that has only just been embedded may not take clicks yet: click until it does.
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        const auto at = icon(kvipPid);
        if (!at) {
            return std::nullopt;
        }
        clickAt(at->x + at->width / 2, at->y + at->height / 2);
        waitUntil([&] { return (found = menu(kvipPid)).has_value(); }, 1500);
    }
    return found;
}

bool toggleDetector(qint64 kvipPid) {
    const auto opened = openMenu(kvipPid);
    if (!opened) {
        return false;
    }
    // The header's switch: 42 × 26 at (249, 14) of the header, which starts the menu.
    clickAt(opened->x + 249 + 21, opened->y + 14 + 13);
    return waitUntil([&] { return !menu(kvipPid); }, 5000);
}

bool chooseUpdateCheck(qint64 kvipPid) {
    if (!openMenu(kvipPid)) {
        return false;
    }
    // From the bottom: "Afslut Kvip AI", then the update check.
    runCommand(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"),
                                           QStringLiteral("Up"), QStringLiteral("Return")});
    return waitUntil([&] { return !menu(kvipPid); }, 5000);
}

} // namespace kvip::e2e::tray
