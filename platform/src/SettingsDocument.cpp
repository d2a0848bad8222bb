#include "kvip/platform/SettingsDocument.hpp"

#include "kvip/core/JsonLimits.hpp"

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

template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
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
    return std::visit(
        Overloaded{
            [](bool b) { return json{{"bool", b}}; },
            [](std::int64_t i) { return json{{"integer", i}}; },
            [](double d) { return json{{"double", encodeDouble(d)}}; },
            [](const std::string& s) { return json{{"string", s}}; },
            [](const Data& d) {
                if (isUtf8Text(d.bytes)) {
                    return json{{"data", d.bytes}};
                }
                auto base64 = QByteArray::fromStdString(d.bytes).toBase64().toStdString();
                return json{{"dataBase64", base64}};
            },
            [](const std::vector<std::string>& a) { return json{{"stringArray", a}}; },
        },
        value);
}

// One value of the type named `type`, from a JSON scalar; none when they do not match. String
// arrays are collected element by element instead.
std::optional<DefaultsValue> decodeScalar(const std::string& type, json&& value) {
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
    if (!value.is_string()) {
        return std::nullopt;
    }
    auto& text = value.get_ref<std::string&>();
    if (type == "string") {
        return std::move(text);
    }
    if (type == "data") {
        return Data{std::move(text)};
    }
    if (type == "dataBase64") {
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return Data{decoded.decoded.toStdString()};
    }
    return std::nullopt;
}

// The elements of a string array as they arrive, packed end to end: a growing vector of
// strings would briefly hold three times as many string objects as the array has.
class StringCollector {
public:
    void add(const std::string& text) {
        packed_ += text;
        ends_.push_back(packed_.size());
    }
    std::vector<std::string> take() const {
        std::vector<std::string> strings;
        strings.reserve(ends_.size());
        std::size_t start = 0;
        for (const std::size_t end : ends_) {
            strings.emplace_back(packed_, start, end - start);
            start = end;
        }
        return strings;
    }

private:
    std::string packed_;
    std::vector<std::size_t> ends_;
};

// Reads the document from the parser's events without building it as a tree: only the values
// are kept, so memory follows the values and not the shape of the text, and nesting deeper
// than the other readers allow fails at once. Depth 1 is the document object, 2 "values", 3
// one value's {"<type>": ...} object, 4 the elements of a string array.
class DocumentReader final : public nlohmann::json_sax<json> {
public:
    SettingsDocumentContents contents;

    bool complete() const { return sawVersion_ && sawValues_ && depth_ == 0; }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        if (depth_ == 1) {
            if (name != "version" && name != "values") {
                return false;
            }
            rootKey_ = std::move(name);
        } else if (depth_ == 2) {
            entryKey_ = std::move(name);
        } else if (depth_ == 3) {
            entryBad_ = entryBad_ || ++entryMembers_ > 1;
            typeName_ = std::move(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool scalar(json&& value) {
        switch (depth_) {
        case 0:
            return false;
        case 1:
            if (rootKey_ != "version" || !value.is_number() || value != formatVersion) {
                return false;
            }
            sawVersion_ = true;
            return true;
        case 2:
            unreadable();
            return true;
        case 3:
            if (!entryBad_) {
                entryValue_ = decodeScalar(typeName_, std::move(value));
                entryBad_ = !entryValue_;
            }
            return true;
        case 4:
            if (collecting_ && value.is_string()) {
                strings_.add(value.get_ref<const std::string&>());
            } else {
                entryBad_ = true;
            }
            return true;
        default:
            return true;
        }
    }

    bool open(bool object) {
        if (depth_ >= maxJsonDepth) {
            return false;
        }
        switch (depth_) {
        case 0:
            if (!object) {
                return false;
            }
            break;
        case 1:
            if (rootKey_ != "values" || !object) {
                return false;
            }
            sawValues_ = true;
            break;
        case 2:
            entryMembers_ = 0;
            entryValue_.reset();
            entryBad_ = !object;
            break;
        case 3:
            collecting_ = !object && !entryBad_ && typeName_ == "stringArray";
            entryBad_ = entryBad_ || !collecting_;
            break;
        default:
            entryBad_ = true;
            break;
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (depth_ == 3 && collecting_) {
            collecting_ = false;
            if (!entryBad_) {
                entryValue_ = strings_.take();
            }
            strings_ = {};
        } else if (depth_ == 2) {
            if (entryBad_ || entryMembers_ != 1 || !entryValue_) {
                unreadable();
            } else {
                contents.unreadableKeys.erase(entryKey_);
                contents.values.insert_or_assign(entryKey_, std::move(*entryValue_));
            }
            entryValue_.reset();
        }
        return true;
    }

    void unreadable() {
        contents.values.erase(entryKey_);
        contents.unreadableKeys.insert(entryKey_);
    }

    int depth_ = 0;
    bool sawVersion_ = false;
    bool sawValues_ = false;
    std::string rootKey_;
    std::string entryKey_;
    int entryMembers_ = 0;
    bool entryBad_ = false;
    std::string typeName_;
    std::optional<DefaultsValue> entryValue_;
    bool collecting_ = false;
    StringCollector strings_;
};

} // namespace

std::optional<SettingsDocumentContents> decodeSettingsDocument(const QByteArray& text) {
    DocumentReader reader;
    try {
        if (!json::sax_parse(text.constBegin(), text.constEnd(), &reader) || !reader.complete()) {
            return std::nullopt;
        }
    } catch (const json::exception&) {
        return std::nullopt;
    }
    return std::move(reader.contents);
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
