/*
 * Draws the status menu's head and action rows as widgets of fixed size and hangs each in the
 * QMenu through a QWidgetAction. Head rows are gathered into a shared header, where place() gives
 * each its spot by its ID, while an action row gets a view of its own from rowView(). A choice
 * made on the switch leaves through choose_.
 */
#include "status/PopupTrayMenu.hpp"

#include "controls/CallbackSwitch.hpp"
#include "controls/Label.hpp"
#include "lifetime/BoundTo.hpp"

#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QWidgetAction>

namespace kvip {

namespace {

constexpr int menuWidth = 304;
constexpr qreal dimmedOpacity = 0.45;

// One line of text at a fixed place, cut with an ellipsis at its end.
QLabel* placedLabel(QWidget* parent, const QString& text, double size, QFont::Weight weight,
                    TextColor color, QRect frame) {
    QLabel* result = label(text, size, weight, color);
    result->setParent(parent);
    result->setWordWrap(false);
    result->setGeometry(frame);
    // Measured with the label's own font, so the cut fits the size and weight that are drawn.
    result->setText(result->fontMetrics().elidedText(text, Qt::ElideRight, frame.width()));
    return result;
}

// Adds a drawn row before `before`, or at the end.
void addView(QMenu& menu, QWidget* view, QAction* before = nullptr) {
    // The menu owns the action and the action owns the view, so deleting the action removes the
    // whole row.
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(view);
    menu.insertAction(before, action);
}

// Three columns across 304: the key label from 14 to 162, the icon from 169 to 185 and the name
// from 191 to 290, which leaves a margin of 14 on the right as on the left. The accessible name
// keeps the full text where a label is cut.
QWidget* rowView(const StatusRow& row, const StatusMenu::Action& action, const QIcon& icon) {
    auto* view = new QWidget;
    view->setFixedSize(menuWidth, 28);
    view->setAccessibleName(QString::fromStdString(row.text));
    placedLabel(view, QString::fromStdString(action.keyLabel), 13, QFont::Normal,
                TextColor::secondaryLabel, {14, 4, 148, 19});
    auto* iconView = new QLabel(view);
    iconView->setGeometry(169, 6, 16, 16);
    iconView->setPixmap(icon.pixmap(16, 16));
    placedLabel(view, QString::fromStdString(action.appName), 13, QFont::Normal, TextColor::label,
                {191, 4, 99, 19});
    if (!row.enabled) {
        // Set on the view, the effect fades the labels and the icon together.
        auto* dim = new QGraphicsOpacityEffect(view);
        dim->setOpacity(dimmedOpacity);
        view->setGraphicsEffect(dim);
    }
    return view;
}

} // namespace

void PopupTrayMenu::addHead(const std::vector<StatusRow>& head) {
    // The rows between separators share one drawn header.
    QWidget* header = nullptr;
    for (const StatusRow& row : head) {
        if (row.kind() == StatusRow::Kind::separator) {
            menu().addSeparator();
            header = nullptr;
            continue;
        }
        // Made only when a row needs it, so a separator at the start or two in a row leave no
        // empty header. Title, state and switch followed by a separator give one header and one
        // line.
        if (!header) {
            header = new QWidget;
            header->setFixedSize(menuWidth, 58);
            addView(menu(), header);
        }
        place(*header, row);
    }
}

void PopupTrayMenu::place(QWidget& header, const StatusRow& row) {
    const QString text = QString::fromStdString(row.text);
    switch (row.id) {
    case StatusRow::ID::title:
        placedLabel(&header, text, 13, QFont::DemiBold, TextColor::label, {14, 9, 220, 18});
        break;
    case StatusRow::ID::state:
        placedLabel(&header, text, 11, QFont::Normal, TextColor::secondaryLabel, {14, 30, 230, 16});
        break;
    case StatusRow::ID::enabledSwitch: {
        // Acts at once, then closes the menu, which is made again once it has closed.
        auto* toggle = new CallbackSwitch(
            row.checked,
            [choose = choose_, row,
             closeMenu = boundTo(&menu(), [&open = menu()] { open.close(); })](bool) {
                // `row` is a copy, since the head's vector may be gone by the time of the click.
                // It still holds the state from when the menu was made, and the controller sets
                // the opposite: a row with `checked` true turns the program off.
                choose(row);
                closeMenu();
            },
            &header);
        toggle->setAccessibleName(text);
        toggle->setGeometry(249, 14, 42, 26);
        break;
    }
    default:
        break;
    }
}

void PopupTrayMenu::addActionRow(const StatusRow& row, const StatusMenuModel& model,
                                 QAction* before) {
    // `row.action` indexes both lists, which StatusMenuModel::make() fills in step.
    addView(menu(), rowView(row, model.menu.actions[row.action], model.icons[row.action]), before);
}

} // namespace kvip
