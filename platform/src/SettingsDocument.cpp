#include "kvip/platform/SettingsDocument.hpp"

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
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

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

} // namespace

std::optional<std::map<std::string, DefaultsValue>> decodeSettingsDocument(const QByteArray& text) {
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

QByteArray encodeSettingsDocument(const std::map<std::string, DefaultsValue>& values) {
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

} // namespace kvip
