/*
 * Builds wrapping labels coloured either by a text role or by a fixed colour. Role labels derive
 * their colour from the palette around them and follow its changes; fixed ones keep the given
 * colour. Both kinds get font and wrapping from configured and start without a parent.
 */
#include "controls/Label.hpp"

#include <QApplication>
#include <QEvent>

namespace kvip {

namespace {

QColor withAlpha(QColor color, float alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A label whose colour is a text role: resolved again from the surrounding palette whenever
// that changes (light/dark), since a palette colour set on the label itself would stick.
class RoleLabel : public QLabel {
public:
    RoleLabel(const QString& text, TextColor role) : QLabel(text), role_(role) { applyRole(); }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // The label is made without a parent, so the first colour comes from the application
        // palette; ParentChange corrects it once the label is placed.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            applyRole();
    }

private:
    void applyRole() {
        // Read from the parent, because the label's own palette already holds the faded colour and
        // would give the wrong base.
        const QPalette surrounding =
            parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        const QColor color = textColor(role_, surrounding);
        // setPalette below triggers another PaletteChange and so calls this method again; the
        // equal colour ends that loop.
        if (palette().color(QPalette::WindowText) == color)
            return;
        QPalette own = palette();
        own.setColor(QPalette::WindowText, color);
        setPalette(own);
    }

    TextColor role_;
};

QLabel* configured(QLabel* label, double size, QFont::Weight weight) {
    QFont font = label->font();
    // Fractions are cut off: 12.5 becomes 12.
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    // Long texts wrap instead of widening what holds them.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

} // namespace

QColor textColor(TextColor role, const QPalette& palette) {
    // Roles other than systemRed keep this hue and replace its alpha, so they suit light and dark
    // palettes.
    const QColor text = palette.color(QPalette::WindowText);
    switch (role) {
    case TextColor::label:
        return withAlpha(text, 0.85f);
    case TextColor::secondaryLabel:
        return withAlpha(text, 0.55f);
    case TextColor::tertiaryLabel:
        return withAlpha(text, 0.26f);
    case TextColor::systemRed:
        return QColor::fromRgbF(0.85f, 0.23f, 0.18f);
    }
    return text;
}

QLabel* label(const QString& text, double size, QFont::Weight weight, TextColor color) {
    return configured(new RoleLabel(text, color), size, weight);
}

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color) {
    auto* result = configured(new QLabel(text), size, weight);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

} // namespace kvip
