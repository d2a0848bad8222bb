#include "settings/ApplicationPopup.hpp"

namespace kvip {

ApplicationPopup::ApplicationPopup(std::function<void(CallbackPopup&)> callback,
                                   std::function<void(CallbackPopup&)> offer)
    : CallbackPopup(std::move(callback)), offer_(std::move(offer)) {}

void ApplicationPopup::offerAll() {
    if (offered_) {
        return;
    }
    offered_ = true;
    // Refilling changes the current item without `activated`: the callback does not run.
    const QSignalBlocker quiet(this);
    clear();
    offer_(*this);
}

void ApplicationPopup::showPopup() {
    offerAll();
    CallbackPopup::showPopup();
}

} // namespace kvip
