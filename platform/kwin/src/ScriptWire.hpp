#pragma once

// The forms of what the KWin script sends (JSON in strings: see dk.kvip.KvipAI.KWin1.xml) and of
// the requests it is sent. Whatever does not have its form is refused whole.

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvip::kwin {

struct ScriptSample {
    int x = 0;
    int y = 0;
    // How long before the batch was sent KWin's pointer was there.
    int ageMs = 0;
    bool operator==(const ScriptSample&) const = default;
};

struct ScriptWindow {
    std::int64_t pid = 0;
    std::string app; // the desktop-file name KWin knows the window by; may be empty
    bool operator==(const ScriptWindow&) const = default;
};

struct WindowList {
    std::uint64_t serial = 0;
    std::vector<ScriptWindow> windows;
};

struct Activation {
    std::uint64_t serial = 0;
    bool activated = false;
};

// [x, y, ageMs, …]: integers, a whole number of samples, ages not negative.
std::optional<std::vector<ScriptSample>> samplesOfWire(const QString& text);
// {"serial": N, "windows": [{"pid": P, "app": "id"}, …]}
std::optional<WindowList> windowListOfWire(const QString& text);
// {"serial": N, "activated": true|false}
std::optional<Activation> activationOfWire(const QString& text);
// {"version": N}
std::optional<unsigned> scriptVersionOfWire(const QString& text);

// The requests the script carries out.
QJsonObject startSamplesRequest();
QJsonObject stopSamplesRequest();
QJsonObject activateRequest(std::uint64_t serial, const std::string& appID);
QJsonObject listWindowsRequest(std::uint64_t serial);

} // namespace kvip::kwin
