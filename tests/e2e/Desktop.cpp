/*
 * Inspects and steers the X desktop by running command-line tools and reading the text they print.
 * Queries go through one xdotool helper that turns failure into an empty optional, and window
 * searches pass the ids they find on to xwininfo for position and size. Nothing is cached, so each
 * call sees the desktop as it is then, and a window can vanish between two calls. The functions
 * that act on the desktop do not report whether the command worked, so callers have to check the
 * effect themselves.
 */
#include "Desktop.hpp"

#include <QDir>
#include <QRegularExpression>

namespace kvip::e2e {

namespace desktop {

namespace {

// Empty output counts as failure too, so callers that get a value always have some text to parse.
std::optional<QString> xdotool(const QStringList& arguments) {
    const CommandResult result = runCommand(QStringLiteral("xdotool"), arguments);
    if (!result.ok() || result.output.isEmpty()) {
        return std::nullopt;
    }
    return result.output;
}

// Where the window is on the root, from xwininfo (xdotool's geometry is off by the frame).
std::optional<Window> geometry(const QString& id) {
    const CommandResult info = runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    if (!info.ok()) {
        return std::nullopt;
    }
    // The numbers start at 0, and a label missing from the output leaves its field that way.
    Window window{id};
    // Each label is paired with the field it fills, so the loop below writes straight into window.
    const std::pair<const char*, int*> fields[] = {
        {"Absolute upper-left X:", &window.x},
        {"Absolute upper-left Y:", &window.y},
        {"Width:", &window.width},
        {"Height:", &window.height},
    };
    for (const QString& line : info.output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        for (const auto& [label, value] : fields) {
            // Matching at the start of the trimmed line keeps "Border width:" from passing as
            // "Width:". For "Width: 64" the 6 characters of the label are cut off and the rest
            // gives 64.
            if (trimmed.startsWith(QLatin1String(label))) {
                *value = trimmed.mid(int(qstrlen(label))).trimmed().toInt();
            }
        }
    }
    return window;
}

} // namespace

std::optional<QString> activeWindow() {
    return xdotool({QStringLiteral("getactivewindow")});
}

std::optional<qint64> activeWindowPid() {
    // xdotool chains commands within one run: the window found by the first is the one the second
    // asks about.
    const auto pid = xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
    if (!pid) {
        return std::nullopt;
    }
    return pid->toLongLong();
}

std::optional<QString> activeWindowName() {
    return xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
}

std::vector<Window> visibleWindowsOf(qint64 pid) {
    std::vector<Window> windows;
    const auto ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(pid)});
    if (!ids) {
        return windows;
    }
    for (const QString& id : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A window that closed after the search has no geometry any more and is left out.
        if (auto window = geometry(id)) {
            windows.push_back(*window);
        }
    }
    return windows;
}

// xdotool takes the name as a regular expression, so it is escaped and anchored: "Trace (1)"
// matches just that whole title. With several matches the first one listed is used.
std::optional<Window> visibleWindowNamed(const QString& name) {
    const auto ids = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$')});
    if (!ids) {
        return std::nullopt;
    }
    return geometry(ids->section(QLatin1Char('\n'), 0, 0));
}

// Reads lines such as "X=640" by cutting off the first two characters. If xdotool fails the result
// is (0, 0), the same as the top left corner.
std::pair<int, int> pointer() {
    const auto shell = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    int x = 0, y = 0;
    for (const QString& line : shell.value_or(QString()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X="))) {
            x = line.mid(2).toInt();
        } else if (line.startsWith(QLatin1String("Y="))) {
            y = line.mid(2).toInt();
        }
    }
    return {x, y};
}

void warpPointer(int x, int y) {
    runCommand(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

void activate(const QString& windowId) {
    // With --sync xdotool waits until the window is active, so a query made right after this sees
    // the new state.
    runCommand(QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId});
}

QString outputDirectory() {
    QString directory = qEnvironmentVariable("KVIP_E2E_OUTPUT");
    if (directory.isEmpty()) {
        directory = QDir::current().filePath(QStringLiteral("e2e-output"));
    }
    QDir().mkpath(directory);
    return directory;
}

// The path is returned whether or not the picture could be taken, and a repeated name replaces the
// earlier picture.
QString screenshot(const QString& name) {
    const QString path = QDir(outputDirectory()).filePath(name + QStringLiteral(".png"));
    runCommand(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return path;
}

} // namespace desktop

} // namespace kvip::e2e
