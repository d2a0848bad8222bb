#include "SettingsWindow.hpp"

namespace kvip::e2e::settingsWindow {

namespace {

void clickAt(int x, int y) {
    runCommand(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                QStringLiteral("click"), QStringLiteral("1")});
}

// Three segments of 100 points, centred in the toolbar along the window's top.
constexpr int tabWidth = 100, tabCentreY = 14;

} // namespace

std::optional<Window> find(qint64 kvipPid) {
    for (const Window& window : desktop::visibleWindowsOf(kvipPid)) {
        const auto name =
            runCommand(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window.id});
        if (name.output == QLatin1String("Kvip AI") && window.width > 400) {
            return window;
        }
    }
    return std::nullopt;
}

bool close(qint64 kvipPid) {
    // The window manager's close (openbox: Alt+F4) asks the window to close itself; the key
    // goes again should the window not have been in front yet.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto window = find(kvipPid);
        if (!window) {
            return true;
        }
        desktop::activate(window->id);
        runCommand(
            QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
        if (waitUntil([&] { return !find(kvipPid); }, 2000)) {
            return true;
        }
    }
    return false;
}

bool selectTab(qint64 kvipPid, Tab tab) {
    const auto window = find(kvipPid);
    if (!window) {
        return false;
    }
    const int index = static_cast<int>(tab);
    clickAt(window->x + window->width / 2 + (index - 1) * tabWidth, window->y + tabCentreY);
    // The window fits its height to the tab: wait for the layout to settle.
    std::optional<Window> before = window;
    return waitUntil(
        [&] {
            const auto now = find(kvipPid);
            const bool settled = now && before && *now == *before;
            before = now;
            return settled;
        },
        3000);
}

bool choosePreset(qint64 kvipPid, Preset preset) {
    if (!selectTab(kvipPid, Tab::general)) {
        return false;
    }
    const auto window = find(kvipPid);
    // The sensitivity presets: three segments of 78 points at the right end of their row, in
    // the second group of the tab.
    const int index = static_cast<int>(preset);
    clickAt(window->x + window->width - 77 - 78 * (2 - index), window->y + 328);
    return true;
}

bool addAction(qint64 kvipPid) {
    if (!selectTab(kvipPid, Tab::actions)) {
        return false;
    }
    const auto window = find(kvipPid);
    // "+ Tilføj handling" under the empty list.
    clickAt(window->x + 95, window->y + 224);
    return true;
}

} // namespace kvip::e2e::settingsWindow
