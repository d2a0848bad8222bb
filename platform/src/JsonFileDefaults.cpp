#include "kvip/platform/JsonFileDefaults.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

// The file is one JSON object: {"version": 1, "values": {"<key>": {"<type>": <value>}, ...}}.
// The type names are "bool", "integer", "double", "string", "data" and "stringArray". Data
// that is UTF-8 text (the action list) is stored as text; other bytes as "dataBase64". A
// double that JSON cannot write (NaN, infinities) is stored as the text "NaN", "Infinity" or
// "-Infinity".

namespace kvip {

namespace {

using nlohmann::json;

constexpr int formatVersion = 1;

template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };

bool isUtf8Text(const std::string& bytes) {
    try {
        (void)json(bytes).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

json encodeDouble(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

std::optional<double> decodeDouble(const json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (value == "Infinity") {
        return std::numeric_limits<double>::infinity();
    }
    if (value == "-Infinity") {
        return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

json encodeValue(const DefaultsValue& value) {
    return std::visit(Overloaded{
                          [](bool b) {
                              return json{{"bool", b}};
                          },
                          [](std::int64_t i) {
                              return json{{"integer", i}};
                          },
                          [](double d) {
                              return json{{"double", encodeDouble(d)}};
                          },
                          [](const std::string& s) {
                              return json{{"string", s}};
                          },
                          [](const Data& d) {
                              if (isUtf8Text(d.bytes)) {
                                  return json{{"data", d.bytes}};
                              }
                              auto base64 =
                                  QByteArray::fromStdString(d.bytes).toBase64().toStdString();
                              return json{{"dataBase64", base64}};
                          },
                          [](const std::vector<std::string>& a) {
                              return json{{"stringArray", a}};
                          },
                      },
                      value);
}

std::optional<DefaultsValue> decodeValue(const json& entry) {
    if (!entry.is_object() || entry.size() != 1) {
        return std::nullopt;
    }
    const auto member = entry.begin();
    const auto& type = member.key();
    const auto& value = member.value();
    if (type == "bool" && value.is_boolean()) {
        return value.get<bool>();
    }
    if (type == "integer" && value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return value.get<std::int64_t>();
    }
    if (type == "double") {
        if (auto d = decodeDouble(value)) {
            return *d;
        }
        return std::nullopt;
    }
    if (type == "string" && value.is_string()) {
        return value.get<std::string>();
    }
    if (type == "data" && value.is_string()) {
        return Data{value.get<std::string>()};
    }
    if (type == "dataBase64" && value.is_string()) {
        auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return Data{decoded.decoded.toStdString()};
    }
    if (type == "stringArray" && value.is_array()) {
        std::vector<std::string> strings;
        for (const auto& item : value) {
            if (!item.is_string()) {
                return std::nullopt;
            }
            strings.push_back(item.get<std::string>());
        }
        return strings;
    }
    return std::nullopt;
}

// Every value of a settings document, or none when the text is not one.
std::optional<std::map<std::string, DefaultsValue>> decodeDocument(const QByteArray& text) {
    auto document = json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (!document.is_object() || document.size() != 2 ||
        document.value("version", json()) != formatVersion) {
        return std::nullopt;
    }
    auto values = document.find("values");
    if (values == document.end() || !values->is_object()) {
        return std::nullopt;
    }
    std::map<std::string, DefaultsValue> decoded;
    for (const auto& [key, entry] : values->items()) {
        auto value = decodeValue(entry);
        if (!value) {
            return std::nullopt;
        }
        decoded.emplace(key, std::move(*value));
    }
    return decoded;
}

QByteArray encodeDocument(const std::map<std::string, DefaultsValue>& values) {
    json encoded = json::object();
    for (const auto& [key, value] : values) {
        encoded[key] = encodeValue(value);
    }
    json document{{"version", formatVersion}, {"values", encoded}};
    // Strings are UTF-8 by the program's convention; a stray invalid sequence is written as
    // U+FFFD rather than making the whole file unwritable.
    auto text = document.dump(2, ' ', false, json::error_handler_t::replace);
    text += '\n';
    return QByteArray::fromStdString(text);
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString filePath, SystemLog& log)
    : filePath_(std::move(filePath)), log_(log) {
    load();
}

JsonFileDefaults::~JsonFileDefaults() {
    sync();
}

QString JsonFileDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kvip-ai/settings.json");
}

bool JsonFileDefaults::sync() {
    if (dirty_) {
        write();
    }
    return !dirty_;
}

std::vector<std::string> JsonFileDefaults::storedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) {
        keys.push_back(entry.first);
    }
    return keys;
}

std::optional<DefaultsValue> JsonFileDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) {
        return it->second;
    }
    return std::nullopt;
}

void JsonFileDefaults::setValue(const std::string& key, DefaultsValue value) {
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
    scheduleFlush();
}

void JsonFileDefaults::load() {
    QFile file(filePath_);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(file.errorString());
        return;
    }
    auto decoded = decodeDocument(file.readAll());
    file.close();
    if (!decoded) {
        moveAside(QStringLiteral("ikke et gyldigt indstillingsdokument"));
        return;
    }
    values_ = std::move(*decoded);
}

void JsonFileDefaults::moveAside(const QString& reason) {
    auto stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto aside = filePath_ + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside =
            filePath_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    QFile file(filePath_);
    if (file.rename(aside)) {
        log_.log(QStringLiteral(
                     "Kvip AI: indstillingsfilen %1 kunne ikke læses (%2); den er flyttet til %3")
                     .arg(filePath_, reason, aside)
                     .toStdString());
    } else {
        log_.log(QStringLiteral(
                     "Kvip AI: indstillingsfilen %1 kunne ikke læses (%2) og ikke flyttes: %3")
                     .arg(filePath_, reason, file.errorString())
                     .toStdString());
    }
}

void JsonFileDefaults::scheduleFlush() {
    if (!QCoreApplication::instance()) {
        write();
        return;
    }
    if (flushQueued_) {
        return;
    }
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        &flushContext_,
        [this] {
            flushQueued_ = false;
            sync();
        },
        Qt::QueuedConnection);
}

void JsonFileDefaults::write() {
    // QSaveFile writes a temporary file next to the target, syncs it and renames it over the
    // old one, so the file on disk is always either the old document or the new one.
    auto error = saveDocument();
    if (!error) {
        dirty_ = false;
        failing_ = false;
        return;
    }
    if (!failing_) {
        failing_ = true;
        log_.log(QStringLiteral("Kvip AI: kunne ikke gemme indstillingerne i %1: %2")
                     .arg(filePath_, *error)
                     .toStdString());
    }
}

std::optional<QString> JsonFileDefaults::saveDocument() const {
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath())) {
        return QStringLiteral("mappen kunne ikke oprettes");
    }
    // Unbuffered, so that the count returned is what reached the file: Qt reports a short
    // write (disk full) as a smaller count without an error, and QSaveFile would still commit
    // the truncated text.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    const auto document = encodeDocument(values_);
    const auto written = file.write(document);
    if (written == document.size()) {
        if (file.commit()) {
            return std::nullopt;
        }
        return file.errorString();
    }
    std::optional<QString> error =
        file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("kun %1 af %2 byte blev skrevet").arg(written).arg(document.size());
    file.cancelWriting();
    return error;
}

} // namespace kvip
