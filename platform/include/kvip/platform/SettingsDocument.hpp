#pragma once

#include "kvip/platform/DefaultsDomain.hpp"

#include <QByteArray>
#include <map>
#include <optional>
#include <string>

namespace kvip {

// The settings file's text: every value with its type. None when the text is not a settings
// document (any fault in any value makes the whole document unreadable).
std::optional<std::map<std::string, DefaultsValue>> decodeSettingsDocument(const QByteArray& text);
QByteArray encodeSettingsDocument(const std::map<std::string, DefaultsValue>& values);

} // namespace kvip
