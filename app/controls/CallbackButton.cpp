/*
 * Sets a 13 px font and looks up the public callback at each click, so it may be replaced or
 * emptied at any time.
 */
#include "controls/CallbackButton.hpp"

namespace kvip {

CallbackButton::CallbackButton(const QString& title, std::function<void()> callback,
                               QWidget* parent)
    : QPushButton(title, parent), callback(std::move(callback)) {
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);
    connect(this, &QPushButton::clicked, this, [this] {
        if (this->callback)
            this->callback();
    });
}

} // namespace kvip
