#include "kvip/platform/SettingsDocument.hpp"

#include "kvip/core/JsonLimits.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <ranges>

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

// Takes the serializer's characters and hands them on in pieces of about `pieceBytes`; after
// the sink has asked to stop, discards them.
class PieceOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit PieceOutput(const std::function<bool(std::string_view)>& sink) : sink_(sink) {
        buffer_.reserve(pieceBytes);
    }

    void write_character(char c) override {
        buffer_.push_back(c);
        flushWhenFull();
    }
    void write_characters(const char* s, std::size_t length) override {
        buffer_.append(s, length);
        flushWhenFull();
    }
    bool stopped() const { return stopped_; }
    // Hands on the rest; true when the sink took every piece.
    bool finish() {
        flush();
        return !stopped_;
    }

private:
    static constexpr std::size_t pieceBytes = 64 * 1024;

    void flushWhenFull() {
        if (buffer_.size() >= pieceBytes)
            flush();
    }
    void flush() {
        if (!stopped_ && !buffer_.empty())
            stopped_ = !sink_(buffer_);
        buffer_.clear();
    }

    const std::function<bool(std::string_view)>& sink_;
    std::string buffer_;
    bool stopped_ = false;
};

class DiscardedOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    void write_character(char) override {}
    void write_characters(const char*, std::size_t) override {}
};

// Whether the bytes are UTF-8 by the rule of the writer itself, which would otherwise put U+FFFD
// in place of what is not.
bool isUtf8Text(const std::string& bytes) {
    nlohmann::detail::serializer<json> strict(std::make_shared<DiscardedOutput>(), ' ',
                                              json::error_handler_t::strict);
    try {
        strict.dump(json(bytes), false, false, 0);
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

// Reads the document from the parser's events without building it as a tree: only the values
// are kept, so memory follows the values and not the shape of the text, and nesting deeper
// than the other readers allow fails at once. Depth 1 is the document object, 2 "values", 3
// one value's {"<type>": ...} object, 4 the elements of a string array.
class DocumentReader final : public nlohmann::json_sax<json> {
public:
    explicit DocumentReader(RangedJsonText& text) : text_(text) {}

    SettingsDocumentContents contents;

    bool complete() const { return sawVersion_ && sawValues_ && depth_ == 0; }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override {
        // A number beyond the range of a double reads as no value of any type.
        return text_.takeOutOfRange() ? scalar(json(json::value_t::discarded)) : scalar(value);
    }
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
                strings_.push_back(value.get_ref<const std::string&>());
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
                strings_.shrink_to_fit();
                entryValue_ = std::move(strings_);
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

    RangedJsonText& text_;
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
    StringArray strings_;
};

// Writes the document as the nlohmann-json writer would write the whole tree of it, indented
// by two spaces or compact, but value by value: only one value at a time is made a JSON value.
class DocumentWriter {
public:
    DocumentWriter(SettingsLayout layout, const std::function<bool(std::string_view)>& sink)
        : indented_(layout == SettingsLayout::indented),
          output_(std::make_shared<PieceOutput>(sink)),
          // Strings are UTF-8 by the program's convention; a stray invalid sequence is written
          // as U+FFFD rather than making the whole file unwritable.
          serializer_(output_, ' ', json::error_handler_t::replace) {}

    bool write(const SettingsValues& values) {
        text("{");
        newline(1);
        key("values");
        members("{}", 2, values, [&](const auto& member) {
            key(member.first);
            entry(member.second);
        });
        text(",");
        newline(1);
        key("version");
        scalar(formatVersion);
        newline(0);
        text("}\n");
        return output_->finish();
    }

private:
    void text(std::string_view piece) { output_->write_characters(piece.data(), piece.size()); }
    void newline(int depth) {
        if (indented_) {
            text("\n");
            text(std::string(static_cast<std::size_t>(depth) * 2, ' '));
        }
    }
    void scalar(const json& value) { serializer_.dump(value, false, false, 0); }
    void key(const std::string& name) {
        scalar(name);
        text(indented_ ? ": " : ":");
    }
    // {"<type>": <value>}, at the depth of one value.
    void typed(const char* type, const json& value) {
        text("{");
        newline(3);
        key(type);
        scalar(value);
        newline(2);
        text("}");
    }
    void entry(const DefaultsValue& value) {
        std::visit(Overloaded{
                       [&](bool b) { typed("bool", b); },
                       [&](std::int64_t i) { typed("integer", i); },
                       [&](double d) { typed("double", encodeDouble(d)); },
                       [&](const std::string& s) { typed("string", s); },
                       [&](const Data& d) {
                           if (isUtf8Text(d.bytes))
                               typed("data", d.bytes);
                           else
                               typed("dataBase64",
                                     QByteArray::fromStdString(d.bytes).toBase64().toStdString());
                       },
                       [&](const StringArray& strings) { stringArray(strings); },
                   },
                   value);
    }
    void stringArray(const StringArray& strings) {
        text("{");
        newline(3);
        key("stringArray");
        members("[]", 4, std::views::iota(std::size_t{0}, strings.size()),
                [&](std::size_t i) { scalar(std::string(strings[i])); });
        newline(2);
        text("}");
    }
    // An object or array ("{}" or "[]") of what `write` writes of each item, one item a line at
    // `depth`; it ends early once the sink has asked to stop.
    template <class Items, class Write>
    void members(std::string_view brackets, int depth, const Items& items, const Write& write) {
        if (std::ranges::empty(items)) {
            text(brackets);
            return;
        }
        text(brackets.substr(0, 1));
        const char* separator = "";
        for (const auto& item : items) {
            text(separator);
            separator = ",";
            newline(depth);
            write(item);
            if (output_->stopped())
                return;
        }
        newline(depth - 1);
        text(brackets.substr(1));
    }

    bool indented_;
    std::shared_ptr<PieceOutput> output_;
    nlohmann::detail::serializer<json> serializer_;
};

} // namespace

std::optional<SettingsDocumentContents> decodeSettingsDocument(const QByteArray& text) {
    RangedJsonText ranged(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    DocumentReader reader(ranged);
    try {
        if (!json::sax_parse(ranged.begin(), ranged.end(), &reader) || !reader.complete()) {
            return std::nullopt;
        }
    } catch (const json::exception&) {
        return std::nullopt;
    }
    return std::move(reader.contents);
}

bool writeSettingsDocument(const SettingsValues& values, SettingsLayout layout,
                           const std::function<bool(std::string_view)>& sink) {
    return DocumentWriter(layout, sink).write(values);
}

std::uint64_t settingsDocumentSize(const SettingsValues& values, SettingsLayout layout,
                                   std::uint64_t atMost) {
    std::uint64_t size = 0;
    writeSettingsDocument(values, layout, [&](std::string_view piece) {
        size += piece.size();
        return size <= atMost;
    });
    return size;
}

QByteArray encodeSettingsDocument(const SettingsValues& values, SettingsLayout layout) {
    QByteArray text;
    writeSettingsDocument(values, layout, [&](std::string_view piece) {
        text.append(piece.data(), static_cast<qsizetype>(piece.size()));
        return true;
    });
    return text;
}

} // namespace kvip
