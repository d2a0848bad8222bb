#pragma once

// The control kit of the settings window and the tray popup: controls that keep one callback
// each, plus the label, group and scroll-area recipes. Sizes are device-independent pixels
// ("points"); font sizes too (a 13 pt label is a 13 px font).

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

class QSlider;

namespace kvip {

class CallbackButton : public QPushButton {
    Q_OBJECT
public:
    CallbackButton(const QString& title, std::function<void()> callback, QWidget* parent = nullptr);
    std::function<void()> callback;
};

// A pop-up menu button; items carry their represented object as Qt::UserRole data.
class CallbackPopup : public QComboBox {
    Q_OBJECT
public:
    explicit CallbackPopup(std::function<void(CallbackPopup&)> callback, QWidget* parent = nullptr);
    std::function<void(CallbackPopup&)> callback;
};

// An on/off switch drawn as a switch. A mixed state counts as off.
class CallbackSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { off, on, mixed };
    CallbackSwitch(bool on, std::function<void(bool)> callback, QWidget* parent = nullptr);
    std::function<void(bool)> callback;

    State state() const { return state_; }
    void setState(State state);
    bool isOn() const { return state_ == State::on; }
    // The switch's action: reports the state, where anything but on counts as off.
    void invoke();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    State state_;
};

// A continuous slider over doubles; reports the raw value on every move.
class CallbackSlider : public QWidget {
    Q_OBJECT
public:
    CallbackSlider(double minimum, double maximum, double value,
                   std::function<void(double)> callback, QWidget* parent = nullptr);
    std::function<void(double)> callback;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double doubleValue() const;
    // Moves the knob as the user would: the callback runs with the new value.
    void setDoubleValueAsUser(double value);
    QSlider* slider() const { return slider_; }

private:
    double minimum_;
    double maximum_;
    QSlider* slider_;
};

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

// A one-letter field: keeps only the first ASCII letter, upper-cased.
class LetterField : public QLineEdit {
    Q_OBJECT
public:
    LetterField(const QString& letter, std::function<void(QString)> onChange,
                QWidget* parent = nullptr);
    std::function<void(QString)> onChange;

    // The letter rule on any text: the first ASCII letter of its upper case, or "".
    static QString acceptedText(const QString& text);
};

enum class TextColor { label, secondaryLabel, tertiaryLabel, systemRed };

QColor textColor(TextColor role, const QPalette& palette);

// A wrapping label with a system font of `size` px and `weight`.
QLabel* label(const QString& text, double size, QFont::Weight weight, TextColor color);
QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color);

// Wraps `content` in a rounded box `width` wide; the content is 28 px narrower.
QWidget* group(QWidget* content, int width);

// A vertical scroll area `width` wide holding `content`, min(maxHeight, max(height, 48)) high.
QScrollArea* scrolling(QWidget* content, int width, int maxHeight, int height);

// A dashed rounded square tinted like text: the icon of "no application".
QIcon dashedAppIcon();

} // namespace kvip
