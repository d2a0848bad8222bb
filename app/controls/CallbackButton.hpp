#pragma once

#include <QPushButton>
#include <QString>
#include <functional>

namespace kvip {

// A push button that keeps one callback, run on every click.
class CallbackButton : public QPushButton {
    Q_OBJECT
public:
    CallbackButton(const QString& title, std::function<void()> callback, QWidget* parent = nullptr);
    std::function<void()> callback;
};

} // namespace kvip
