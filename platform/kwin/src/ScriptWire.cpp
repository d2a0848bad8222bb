/*
 * Translates between the script's JSON text and the program's types. The parsers check the outer
 * form first, then each field they read through integerOf or a type test, and return nullopt at
 * the first mismatch, so a caller never sees a partly read message. The request builders make
 * objects whose "do" field names the action; those with a serial get it back in the answer, which
 * serialOf reads.
 */
#include "ScriptWire.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace kvip::kwin {

namespace {

// JSON numbers are doubles: an integer is one with no fraction, from lowest to highest.
std::optional<std::int64_t> integerOf(const QJsonValue& value, double lowest, double highest) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, which is undefined for a double that does not fit.
    // With bounds 0 and 100, 3.0 passes while 3.5 and 101 are refused.
    if (!(number >= lowest && number <= highest) || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

constexpr double intLowest = std::numeric_limits<int>::min();
constexpr double intHighest = std::numeric_limits<int>::max();
// Serials and pids as a JavaScript number holds them exactly.
constexpr double exactHighest = 9007199254740991.0;

std::optional<QJsonObject> objectOf(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A missing serial is refused like a malformed one, since the answer could not be matched to its
// request.
std::optional<std::uint64_t> serialOf(const QJsonObject& object) {
    const auto serial = integerOf(object.value(QLatin1String("serial")), 0, exactHighest);
    return serial ? std::optional(static_cast<std::uint64_t>(*serial)) : std::nullopt;
}

QJsonObject request(const char* what) {
    return QJsonObject{{QStringLiteral("do"), QLatin1String(what)}};
}

} // namespace

std::optional<std::vector<ScriptSample>> samplesOfWire(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray flat = document.array();
    // Besides refusing a cut-off sample, this keeps the reads at i + 1 and i + 2 inside the array.
    // An empty array passes and gives no samples.
    if (flat.size() % 3 != 0)
        return std::nullopt;
    std::vector<ScriptSample> samples;
    samples.reserve(static_cast<std::size_t>(flat.size() / 3));
    // [10, 20, 5, 11, 21, 0] gives two samples: (10, 20) from 5 ms before sending and (11, 21)
    // from the moment of sending.
    for (qsizetype i = 0; i < flat.size(); i += 3) {
        const auto x = integerOf(flat.at(i), intLowest, intHighest);
        const auto y = integerOf(flat.at(i + 1), intLowest, intHighest);
        const auto age = integerOf(flat.at(i + 2), 0, intHighest);
        if (!x || !y || !age)
            return std::nullopt;
        samples.push_back({static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*age)});
    }
    return samples;
}

std::optional<WindowList> windowListOfWire(const QString& text) {
    const auto object = objectOf(text);
    if (!object)
        return std::nullopt;
    const auto serial = serialOf(*object);
    const QJsonValue windows = object->value(QLatin1String("windows"));
    if (!serial || !windows.isArray())
        return std::nullopt;
    WindowList list{*serial, {}};
    for (const QJsonValue& value : windows.toArray()) {
        const QJsonObject window = value.toObject();
        const auto pid = integerOf(window.value(QLatin1String("pid")), 0, exactHighest);
        const QJsonValue app = window.value(QLatin1String("app"));
        // toObject gives an empty object for a value of another type, so the type is tested here
        // as well. An empty app string is accepted, and so is a pid of 0; one bad window refuses
        // the whole list.
        if (!value.isObject() || !pid || !app.isString())
            return std::nullopt;
        list.windows.push_back({*pid, app.toString().toStdString()});
    }
    return list;
}

std::optional<Activation> activationOfWire(const QString& text) {
    const auto object = objectOf(text);
    if (!object)
        return std::nullopt;
    const auto serial = serialOf(*object);
    const QJsonValue activated = object->value(QLatin1String("activated"));
    // The outcome must be a JSON boolean; a number such as 1 is refused and not read as true.
    if (!serial || !activated.isBool())
        return std::nullopt;
    return Activation{*serial, activated.toBool()};
}

// Checks only the form: version 0 passes, and whether a version suits the program is left to the
// caller.
std::optional<unsigned> scriptVersionOfWire(const QString& text) {
    const auto object = objectOf(text);
    if (!object)
        return std::nullopt;
    const auto version = integerOf(object->value(QLatin1String("version")), 0, intHighest);
    return version ? std::optional(static_cast<unsigned>(*version)) : std::nullopt;
}

QJsonObject startSamplesRequest() {
    return request("startSamples");
}

QJsonObject stopSamplesRequest() {
    return request("stopSamples");
}

QJsonObject activateRequest(std::uint64_t serial, const std::string& appID) {
    QJsonObject object = request("activate");
    // JSON numbers are doubles, so the serial comes back unchanged only up to exactHighest, the
    // bound serialOf puts on the answer.
    object.insert(QStringLiteral("serial"), static_cast<double>(serial));
    object.insert(QStringLiteral("app"), QString::fromStdString(appID));
    return object;
}

QJsonObject listWindowsRequest(std::uint64_t serial) {
    QJsonObject object = request("listWindows");
    object.insert(QStringLiteral("serial"), static_cast<double>(serial));
    return object;
}

} // namespace kvip::kwin
