#pragma once

#include "kvip/platform/DefaultsDomain.hpp"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kvip {

using SettingsValues = std::map<std::string, DefaultsValue>;

struct SettingsDocumentContents {
    SettingsValues values;
    // Keys whose value cannot be read (a wrong or unknown type): they hold nothing.
    std::set<std::string> unreadableKeys;
};

// The settings file's text: every value with its type. None when the text is not a settings
// document at all; a value that cannot be read spoils only its own key.
std::optional<SettingsDocumentContents> decodeSettingsDocument(const QByteArray& text);

// How a document is laid out: indented, one member a line, for people to read and edit; or
// compact, on one line, for a document too large to read by eye.
enum class SettingsLayout { indented, compact };

// Writes the document of `values` piece by piece into `sink`, straight from the values (no
// tree of them and no text of the whole is built); `sink` returns false to stop the writing,
// and then so does this.
bool writeSettingsDocument(const SettingsValues& values, SettingsLayout layout,
                           const std::function<bool(std::string_view)>& sink);

// The size of that document in bytes, counted only up to the first piece past `atMost`: a
// result above `atMost` means "larger", not how much.
std::uint64_t settingsDocumentSize(const SettingsValues& values, SettingsLayout layout,
                                   std::uint64_t atMost);

// The whole document in memory.
QByteArray encodeSettingsDocument(const SettingsValues& values,
                                  SettingsLayout layout = SettingsLayout::indented);

} // namespace kvip
