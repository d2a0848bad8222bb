/*
 * Builds window queries and actions on KWinScripting::evaluate: each function sends a JavaScript
 * expression and checks the JSON type of the answer. An expression that threw comes back as an
 * object with "error", so it fails those checks like a missing answer.
 */
#include "KWinWindows.hpp"

#include "kvip/testsupport/Wait.hpp"

#include <cmath>

namespace kvip::testing {

namespace {

// The || '' matters because value() falls back only for a missing key and throws on a null.
constexpr char windowList[] =
    "workspace.stackingOrder.filter(w => !w.deleted).map(w => ({app: w.desktopFileName || '',"
    " caption: w.caption || '', pid: w.pid, layer: w.layer, active: w === workspace.activeWindow,"
    " x: w.frameGeometry.x, y: w.frameGeometry.y, width: w.frameGeometry.width,"
    " height: w.frameGeometry.height}))";

// Rounds halves away from zero: 10.5 becomes 11, -10.5 becomes -11.
int coordinate(const nlohmann::json& window, const char* name) {
    return int(std::lround(window.value(name, 0.0)));
}

} // namespace

std::optional<std::vector<KWinWindow>> kwinWindows(KWinScripting& kwin) {
    const auto all = kwin.evaluate(windowList);
    if (!all || !all->is_array())
        return std::nullopt;
    std::vector<KWinWindow> list;
    for (const auto& each : *all)
        list.push_back({each.value("app", ""), each.value("caption", ""), each.value("pid", 0),
                        each.value("layer", -1), each.value("active", false),
                        QRect(coordinate(each, "x"), coordinate(each, "y"),
                              coordinate(each, "width"), coordinate(each, "height"))});
    return list;
}

std::optional<std::string> activeApp(KWinScripting& kwin) {
    const auto app = kwin.evaluate("workspace.activeWindow ?"
                                   " workspace.activeWindow.desktopFileName || '' : ''");
    if (!app || !app->is_string())
        return std::nullopt;
    return app->get<std::string>();
}

// The app id is quoted as a literal, but the statement is pasted in unchanged, so it must be valid
// JavaScript.
bool onWindowOf(KWinScripting& kwin, const std::string& appID, const std::string& statement) {
    const auto done =
        kwin.evaluate("(() => { const w = workspace.windowList().find(w => w.desktopFileName === " +
                      nlohmann::json(appID).dump() + "); if (!w) return false; " + statement +
                      "; return true; })()");
    return done && done->is_boolean() && done->get<bool>();
}

bool bringToFront(KWinScripting& kwin, const std::string& appID, int timeoutMs) {
    return waitUntil(
        [&] {
            // Every try asks for activation again, then checks in a second script; without a
            // window the check is skipped, and a nullopt never equals appID.
            return onWindowOf(kwin, appID, "workspace.activeWindow = w") &&
                   activeApp(kwin) == appID;
        },
        timeoutMs);
}

} // namespace kvip::testing
