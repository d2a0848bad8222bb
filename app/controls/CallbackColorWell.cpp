/*
 * Shows a colour swatch on a button and edits it through a colour dialog. Clicks open the dialog
 * without blocking, and its signals feed chooseColor, which stores the colour, repaints and
 * reports it.
 */
#include "controls/CallbackColorWell.hpp"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kvip {

CallbackColorWell::CallbackColorWell(const QColor& color, std::function<void(QColor)> callback,
                                     QWidget* parent)
    : QPushButton(parent), callback(std::move(callback)), color_(color) {
    setFixedSize(40, 26);
    connect(this, &QPushButton::clicked, this, [this] {
        // Like a colour panel the dialog applies every colour as it is picked.
        auto* dialog = new QColorDialog(color_, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Both signals lead to the same slot, so confirming a colour that was already reported
        // while picking reports it again.
        connect(dialog, &QColorDialog::currentColorChanged, this, &CallbackColorWell::chooseColor);
        connect(dialog, &QColorDialog::colorSelected, this, &CallbackColorWell::chooseColor);
        dialog->open();
    });
}

void CallbackColorWell::chooseColor(const QColor& color) {
    // An invalid colour leaves the swatch unchanged and reports nothing.
    if (!color.isValid())
        return;
    color_ = color;
    update();
    if (callback)
        callback(color_);
}

void CallbackColorWell::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a 28 by 14 px swatch inside the fixed 40 by 26 px button.
    const QRectF swatch = QRectF(rect()).adjusted(6, 6, -6, -6);
    QColor frame = palette().color(QPalette::WindowText);
    frame.setAlphaF(0.3f);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(color_);
    painter.drawRoundedRect(swatch, 3, 3);
}

} // namespace kvip
