#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvip {

// Raw bytes stored under a key (the action list's UTF-8 JSON text).
struct Data {
    std::string bytes;
    bool operator==(const Data&) const = default;
};

// A list of strings, kept end to end in one buffer: a vector of strings takes 32 bytes for each
// however short, and a settings file of 16 MiB can hold 5 million of them. The buffer is held
// apart, so that the list takes no more room in a value than a number does.
class StringArray {
public:
    StringArray();
    // Implicit: a list of strings is stored as one.
    StringArray(const std::vector<std::string>& strings);
    StringArray(const StringArray& other);
    StringArray& operator=(const StringArray& other);
    StringArray(StringArray&& other) noexcept;
    StringArray& operator=(StringArray&& other) noexcept;
    ~StringArray();

    void push_back(std::string_view string);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const;
    std::vector<std::string> strings() const;
    // Gives back what growing left unused.
    void shrink_to_fit();
    bool operator==(const StringArray& other) const;

private:
    struct Packed;
    std::unique_ptr<Packed> packed_; // none while empty
};

using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Data, StringArray>;

// A user-defaults domain (on Linux: the program's settings file,
// $XDG_CONFIG_HOME/kvip-ai/settings.json, see JsonFileDefaults): typed values under string keys,
// plus registered defaults that reads fall back to while a key holds nothing and that are never
// written. A stored value of another type reads as false, 0 or nothing; only numbers convert,
// between integer and double.
class DefaultsDomain {
public:
    virtual ~DefaultsDomain() = default;

    // The stored value, or the registered default, or none; valid until the next change.
    const DefaultsValue* objectForKey(const std::string& key) const;
    bool holdsAnyValue(const std::string& key) const { return objectForKey(key) != nullptr; }

    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value) { setValue(key, value); }
    void setInteger(const std::string& key, std::int64_t value) { setValue(key, value); }
    void setDouble(const std::string& key, double value) { setValue(key, value); }
    void setString(const std::string& key, std::string value) { setValue(key, std::move(value)); }
    void setData(const std::string& key, Data value) { setValue(key, std::move(value)); }
    void setStringArray(const std::string& key, std::vector<std::string> value) {
        setValue(key, std::move(value));
    }

    // Registered defaults live in memory only; a later registration of a key replaces it.
    void registerDefaults(const std::map<std::string, DefaultsValue>& defaults);

    // The keys that hold a stored value (registered defaults are not stored).
    virtual std::vector<std::string> storedKeys() const = 0;

    // `key` holds a value that cannot be read and is about to be replaced: what is stored now
    // is kept where the user finds it, and said so, before the replacing write.
    virtual void keepBeforeReplacing(const std::string& key) = 0;

protected:
    // The value stored under `key`, valid until the next change; none when it holds nothing.
    // Handing out the value itself, not a copy, keeps a large value (an ignore list of
    // millions) from being copied on every read.
    virtual const DefaultsValue* storedValue(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, DefaultsValue value) = 0;

private:
    std::map<std::string, DefaultsValue> registered_;
};

} // namespace kvip
