#pragma once

#include <QColor>
#include <QPushButton>
#include <functional>

namespace kvip {

// A colour button that opens the colour dialog and reports the chosen colour.
class CallbackColorWell : public QPushButton {
    Q_OBJECT
public:
    CallbackColorWell(const QColor& color, std::function<void(QColor)> callback,
                      QWidget* parent = nullptr);
    std::function<void(QColor)> callback;

    QColor color() const { return color_; }
    // As if the user picked `color` in the dialog.
    void chooseColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace kvip
