#include "controls/LetterField.hpp"

#include <QFontDatabase>

namespace kvip {

LetterField::LetterField(const QString& letter, std::function<void(QString)> onChange,
                         QWidget* parent)
    : QLineEdit(letter, parent), onChange(std::move(onChange)) {
    setPlaceholderText(QStringLiteral("–"));
    setAlignment(Qt::AlignCenter);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setToolTip(QStringLiteral("Valgfrit bogstav (A–Z)"));
    setAccessibleName(QStringLiteral("Valgfrit bogstav"));
    setFixedWidth(32);
    // Only the user's edits run the rule; text set in code is taken as it is.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString accepted = acceptedText(edited);
        // Writing back only on a difference leaves the cursor alone while nothing changes.
        if (accepted != edited)
            setText(accepted);
        if (this->onChange)
            this->onChange(accepted);
    });
}

QString LetterField::acceptedText(const QString& text) {
    // QString's case mapping is the locale-independent full mapping ("ß" becomes "SS").
    const QString upper = text.toUpper();
    for (const QChar character : upper) {
        if (character.unicode() < 0x80 && character.isLetter())
            return QString(character);
    }
    return {};
}

} // namespace kvip
