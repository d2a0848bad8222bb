/*
 * Turns the rows of a status menu into one line of JSON text, an array with one object per row in
 * the same order, where the row's kind decides which members its object carries.
 */
#include "kvip/gnome/StatusMenuJson.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvip::gnome {

namespace {

QJsonObject rowObject(const StatusPanelRow& row) {
    const QString id = QString::fromStdString(row.id);
    const QString label = QString::fromStdString(row.label);
    switch (row.kind) {
    case StatusPanelRow::Kind::header:
        return {{"type", "header"}, {"label", label}};
    case StatusPanelRow::Kind::toggle:
        return {{"type", "switch"}, {"id", id}, {"label", label}, {"checked", row.checked}};
    case StatusPanelRow::Kind::item: {
        QJsonObject item{{"type", "item"}, {"id", id}, {"label", label}, {"enabled", row.enabled}};
        // A row without a shortcut gets no "accel" member at all, rather than an empty string.
        if (!row.accel.empty())
            item.insert("accel", QString::fromStdString(row.accel));
        return item;
    }
    case StatusPanelRow::Kind::separator:
        break;
    }
    // Separators break out of the switch to here, as would a value outside the enum, so every path
    // returns an object.
    return {{"type", "separator"}};
}

} // namespace

QString statusMenuJson(const std::vector<StatusPanelRow>& rows) {
    QJsonArray array;
    for (const StatusPanelRow& row : rows)
        array.append(rowObject(row));
    // No rows give "[]".
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace kvip::gnome
