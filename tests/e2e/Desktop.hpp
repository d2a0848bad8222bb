#pragma once

#include "kvip/testsupport/Command.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvip::e2e {

using kvip::testing::CommandResult;
using kvip::testing::runCommand;
using kvip::testing::waitUntil;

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
