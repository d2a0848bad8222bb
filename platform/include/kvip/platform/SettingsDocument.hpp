#pragma once

#include "kvip/platform/DefaultsDomain.hpp"

#include <QByteArray>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace kvip {

struct SettingsDocumentContents {
    std::map<std::string, DefaultsValue> values;
    // Keys whose value cannot be read (a wrong or unknown type): they hold nothing.
    std::set<std::string> unreadableKeys;
};

// The settings file's text: every value with its type. None when the text is not a settings
// document at all; a value that cannot be read spoils only its own key.
std::optional<SettingsDocumentContents> decodeSettingsDocument(const QByteArray& text);
QByteArray encodeSettingsDocument(const std::map<std::string, DefaultsValue>& values);

} // namespace kvip
