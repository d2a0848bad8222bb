#include "controls/CallbackPopup.hpp"

namespace kvip {

CallbackPopup::CallbackPopup(std::function<void(CallbackPopup&)> callback, QWidget* parent)
    : QComboBox(parent), callback(std::move(callback)) {
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    // `activated` is the user's choice only (also of the item already chosen), never a
    // change made in code.
    connect(this, &QComboBox::activated, this, [this] {
        if (this->callback)
            this->callback(*this);
    });
}

} // namespace kvip
