#pragma once

#include "controls/CallbackPopup.hpp"

#include <functional>

namespace kvip {

// An application pop-up that lists the offered applications only once it is opened: until
// then it holds its first item, its current value and "Andet…". A tab of many rows over a
// catalogue of thousands builds in the time of a few items, and each opening lists the
// catalogue as it is then.
class ApplicationPopup : public CallbackPopup {
    Q_OBJECT
public:
    // `offer` fills the pop-up with every item, the current one selected.
    ApplicationPopup(std::function<void(CallbackPopup&)> callback,
                     std::function<void(CallbackPopup&)> offer);

    // Lists every item now, unless it has done so already.
    void offerAll();
    void showPopup() override;

private:
    std::function<void(CallbackPopup&)> offer_;
    bool offered_ = false;
};

} // namespace kvip
