#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

namespace kvip {

// A one-letter field: keeps only the first ASCII letter, upper-cased.
class LetterField : public QLineEdit {
    Q_OBJECT
public:
    LetterField(const QString& letter, std::function<void(QString)> onChange,
                QWidget* parent = nullptr);
    std::function<void(QString)> onChange;

    // The letter rule on any text: the first ASCII letter of its upper case, or "".
    static QString acceptedText(const QString& text);
};

} // namespace kvip
