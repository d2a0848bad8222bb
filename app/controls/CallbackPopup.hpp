#pragma once

#include <QComboBox>
#include <functional>

namespace kvip {

// A pop-up menu button; items carry their represented object as Qt::UserRole data.
class CallbackPopup : public QComboBox {
    Q_OBJECT
public:
    explicit CallbackPopup(std::function<void(CallbackPopup&)> callback, QWidget* parent = nullptr);
    std::function<void(CallbackPopup&)> callback;
};

} // namespace kvip
