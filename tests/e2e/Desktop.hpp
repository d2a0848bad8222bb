#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kvip::e2e {

// What a command printed and how it ended.
struct CommandResult {
    int exitCode = -1;
    QString output;
    bool ok() const { return exitCode == 0; }
};

CommandResult runCommand(const QString& program, const QStringList& arguments,
                         int timeoutMs = 15000);

// Serves the event loop until `condition` holds; false once `timeoutMs` has passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

struct Window {
    QString id;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Window&) const = default;
};

// The X server as the user sees it, read with the standard inspection tools.
namespace desktop {

std::optional<qint64> activeWindowPid();
std::optional<QString> activeWindowName();
std::optional<QString> activeWindow();
// The first window whose WM_CLASS class is `windowClass`, and its process.
std::optional<QString> windowWithClass(const QString& windowClass);
std::optional<qint64> pidOfWindowWithClass(const QString& windowClass);
// Mapped windows of a process (override-redirect ones included), with their root geometry.
std::vector<Window> visibleWindowsOf(qint64 pid);
std::optional<Window> visibleWindowNamed(const QString& name);
// The pointer's position on the root window.
std::pair<int, int> pointer();
// Warps the pointer without a motion event (core WarpPointer; raw input sees nothing).
void warpPointer(int x, int y);
void activate(const QString& windowId);
// Saves the screen as OUTPUT/<name>.png, where OUTPUT is the test output folder.
QString screenshot(const QString& name);
// The test output folder ($KVIP_E2E_OUTPUT, made when missing).
QString outputDirectory();

} // namespace desktop

} // namespace kvip::e2e
