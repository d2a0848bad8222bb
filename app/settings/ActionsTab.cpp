/*
 * Builds the tab from the store's list of actions and writes edits back by row index. The list
 * makes its rows on demand through actionRow, which also records the row's warning label in
 * warnings_. Changing a modifier or letter keeps the widgets and refreshes warnings and heights in
 * place, while adding or removing an action emits rebuildRequested, because the set of rows
 * changes. Callbacks hold an index, not a reference to an action, and check it against the store
 * before use.
 */
#include "settings/ActionsTab.hpp"

#include "controls/CallbackButton.hpp"
#include "controls/CallbackPopup.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "controls/LetterField.hpp"
#include "controls/Scrolling.hpp"
#include "kvip/core/ActionMatcher.hpp"
#include "lifetime/BoundTo.hpp"
#include "pipeline/Keyboard.hpp"
#include "settings/LazyRows.hpp"
#include "settings/RowsAndColumns.hpp"
#include "settings/SettingsFormat.hpp"

#include <QVBoxLayout>

namespace kvip {

namespace {

constexpr int rowHeight = 50;
// The margins, the line, a gap of 4 and the warning: 10 + 30 + 4 + 22 + 10 = 76. Change it
// together with the layout in actionRow, or the warning no longer fits its row.
constexpr int duplicateRowHeight = 76;
constexpr int lineHeight = 30; // with 10 above and below: a row of 50
constexpr int warningHeight = 22;
constexpr int warningWidth = 548;
constexpr int keysWidth = 238; // modifier, "+", letter and "+ kvip"
constexpr int modifierWidth = 116;
constexpr int applicationMinWidth = 200;
constexpr int applicationMaxWidth = 268;
constexpr int highestKeyCode = 50;
const QColor warningRed = QColor::fromRgbF(0.85f, 0.23f, 0.18f, 1.0f);

QLabel* fixedWidth(QLabel* view, int width) {
    view->setFixedWidth(width);
    return view;
}

// A row with a warning is taller; separators are not counted.
std::vector<int> rowHeights(const std::vector<ShakeAction>& actions) {
    std::vector<int> heights;
    heights.reserve(actions.size());
    for (bool duplicate : ActionMatcher::duplicates(actions)) {
        heights.push_back(duplicate ? duplicateRowHeight : rowHeight);
    }
    return heights;
}

bool anyLetter(const std::vector<ShakeAction>& actions) {
    return std::any_of(actions.begin(), actions.end(),
                       [](const ShakeAction& action) { return action.keyCode.has_value(); });
}

} // namespace

ActionsTab::ActionsTab(AppStore& store, ApplicationPopups& popups, KeyState& keys,
                       KeyboardLayout& layout, QWidget& window, QObject* parent)
    : SettingsTab(parent), store_(store), popups_(popups), keys_(keys), layout_(layout),
      window_(window) {}

// Row callbacks keep the index they were made with, and the list may have shrunk since. With three
// actions, 0 to 2 pass; with none, nothing does.
bool ActionsTab::validIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < store_.actions().size();
}

QWidget* ActionsTab::view() {
    // The labels noted here belong to the view built before; actionRow fills the map again as the
    // new rows are made.
    warnings_.clear();
    const std::vector<ShakeAction>& actions = store_.actions();

    QLabel* intro = label(
        QStringLiteral("Hold en modifier og evt. et bogstav nede, mens du kviper. Kører appen "
                       "allerede, bringes den frem."),
        13, QFont::Normal, TextColor::secondaryLabel);
    intro->setFixedWidth(sectionWidth);

    QWidget* header =
        row({fixedWidth(label(QStringLiteral("Hold nede + kvip"), 11, QFont::DemiBold,
                              TextColor::secondaryLabel),
                        keysWidth),
             label(QStringLiteral("→"), 13, QFont::Normal, TextColor::tertiaryLabel),
             label(QStringLiteral("Åbn"), 11, QFont::DemiBold, TextColor::secondaryLabel),
             new FlexibleSpace},
            10);

    // The rows fill the list's width, which a scroll bar, when shown, narrows. The list is as
    // high as its rows and the separators between them, so that it only scrolls once that
    // passes its largest height. Only the rows near the visible part are made: a long list
    // opens as fast as a short one.
    auto* rows = new LazyRows(rowHeights(actions), [this](int index) {
        // Reads the store when the row is made, which can be long after the tab was built, so that
        // a row scrolled into view shows the edits made since.
        return actionRow(index, store_.actions()[static_cast<std::size_t>(index)]);
    });
    rows_ = rows;
    QScrollArea* list = scrolling(rows, listWidth, listMaxHeight, rows->sizeHint().height());
    rows->follow(list);

    auto* add = new CallbackButton(QStringLiteral("+ Tilføj handling"), boundTo(this, [this] {
                                       store_.editActions([](std::vector<ShakeAction>& list) {
                                           list.push_back(ShakeAction{ShakeAction::Modifier::option,
                                                                      std::nullopt, std::nullopt});
                                       });
                                       emit rebuildRequested();
                                   }));
    add->setFlat(true);
    QPalette accent = add->palette();
    accent.setColor(QPalette::ButtonText, accent.color(QPalette::Highlight));
    add->setPalette(accent);

    QWidget* box = group(column({header, separator(), list, separator(), add}, 8), sectionWidth);

    QLabel* hint =
        label(QStringLiteral("Bogstav er valgfrit. Fx ⌥ + M + kvip → Mail. “Andet…” åbner en "
                             "filvælger i /usr/share/applications."),
              11, QFont::Normal, TextColor::secondaryLabel);
    hint->setFixedWidth(sectionWidth);

    QWidget* tab = column({intro, box, hint}, 14);

    // Held letter keys matter just to actions with a letter, so a list without letters gets no
    // notice even where keys cannot be read.
    if (anyLetter(actions) && !keys_.canReadHeldKeys()) {
        append(tab, lettersUnreadableNotice());
    }
    return tab;
}

QWidget* ActionsTab::lettersUnreadableNotice() {
    QLabel* notice =
        label(QStringLiteral("Bogstavgenveje kræver en X11-session. Under Wayland kan Kvip AI ikke "
                             "se, hvilke bogstaver der holdes nede, så et kvip bruger handlingen "
                             "uden bogstav."),
              11, QFont::Normal, TextColor::secondaryLabel);
    notice->setObjectName(QStringLiteral("lettersUnreadableNotice"));
    notice->setFixedWidth(sectionWidth);
    return notice;
}

// `action` serves for the initial state alone and is not captured by the callbacks, since the
// store's list can change while the row lives.
QWidget* ActionsTab::actionRow(int index, const ShakeAction& action) {
    const QString number = QString::number(index + 1);

    auto* modifier = new CallbackPopup(boundTo(this, [this, index](CallbackPopup& popup) {
        const int item = popup.currentIndex();
        // Items are added in the order of allCases, so an item's position is also its position
        // there. currentIndex is -1 when nothing is selected.
        if (!validIndex(index) || item < 0 ||
            item >= static_cast<int>(ShakeAction::allCases.size())) {
            return;
        }
        const ShakeAction::Modifier chosen = ShakeAction::allCases[static_cast<std::size_t>(item)];
        store_.editActions([&](std::vector<ShakeAction>& actions) {
            actions[static_cast<std::size_t>(index)].modifier = chosen;
        });
        // A new modifier can make or end a duplicate in other rows too, so the warnings of all
        // existing rows are checked, not just this one.
        updateWarnings();
    }));
    for (ShakeAction::Modifier each : ShakeAction::allCases) {
        modifier->addItem(fromUtf8(title(each)));
    }
    const auto found =
        std::find(ShakeAction::allCases.begin(), ShakeAction::allCases.end(), action.modifier);
    // A modifier outside allCases shows the first item; the store keeps its value until the user
    // picks another.
    modifier->setCurrentIndex(found == ShakeAction::allCases.end()
                                  ? 0
                                  : static_cast<int>(found - ShakeAction::allCases.begin()));
    modifier->setAccessibleName(QStringLiteral("Modifier, handling ") + number);
    modifier->setFixedWidth(modifierWidth);

    QString letter;
    // A key that types no letter on the current layout leaves the field empty, while the action
    // keeps its key code.
    if (action.keyCode) {
        if (auto typed = Keyboard::letter(layout_, *action.keyCode)) {
            letter = fromUtf8(*typed);
        }
    }
    auto* letterField = new LetterField(letter, boundTo(this, [this, index](const QString& text) {
                                            if (validIndex(index)) {
                                                changeLetter(index, text);
                                            }
                                        }));

    QWidget* left =
        row({modifier, label(QStringLiteral("+"), 13, QFont::Normal, TextColor::tertiaryLabel),
             letterField, label(QStringLiteral("+ kvip"), 13, QFont::Medium, TextColor::label)},
            5);
    left->setFixedWidth(keysWidth);

    // `true` offers "Ingen", which arrives in the callback as none and clears the action's
    // application.
    CallbackPopup* application = popups_.make(
        action.appID, true, boundTo(this, [this, index](std::optional<std::string> appID) {
            if (!validIndex(index)) {
                return;
            }
            store_.editActions([&](std::vector<ShakeAction>& actions) {
                actions[static_cast<std::size_t>(index)].appID = std::move(appID);
            });
        }));
    application->setAccessibleName(QStringLiteral("Åbn app, handling ") + number);
    application->setMaximumWidth(applicationMaxWidth);
    application->setMinimumWidth(applicationMinWidth);
    application->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* remove =
        new CallbackButton(QStringLiteral("−"), boundTo(this, [this, index] {
                               if (!validIndex(index)) {
                                   return;
                               }
                               // Whatever the focused field reports as it loses focus carries its
                               // old row index, so this must come before the erase: once row 1 of
                               // rows 0 to 2 is gone, index 1 names the former row 2.
                               endEditing();
                               store_.editActions([&](std::vector<ShakeAction>& actions) {
                                   actions.erase(actions.begin() + index);
                               });
                               emit rebuildRequested();
                           }));
    remove->setToolTip(QStringLiteral("Fjern handling"));
    remove->setAccessibleName(QStringLiteral("Fjern handling ") + number);
    remove->setFixedSize(24, 24);

    QWidget* line =
        row({left, label(QStringLiteral("→"), 13, QFont::Normal, TextColor::tertiaryLabel),
             application, remove},
            7);
    line->setFixedHeight(lineHeight);

    QLabel* warning =
        label(QStringLiteral("Kombinationen bruges allerede. Kun den øverste virker."), 11,
              QFont::DemiBold, warningRed);
    warning->setObjectName(QStringLiteral("duplicateWarning"));
    warning->setFixedSize(warningWidth, warningHeight);
    // The label is made in each row and just hidden when not needed, so that updateWarnings can
    // show it without making the row anew.
    warning->setHidden(!ActionMatcher::isDuplicate(index, store_.actions()));
    warnings_[index] = warning;

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("actionRow"));
    view->setMaximumWidth(listWidth);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->addWidget(column({line, warning}, 4, ColumnAlignment::fill));
    return view;
}

void ActionsTab::updateWarnings() {
    const std::vector<bool> duplicates = ActionMatcher::duplicates(store_.actions());
    // An entry can outlive its label, which leaves a null pointer, or name an index past the end
    // after a removal; both are skipped.
    for (const auto& [index, warning] : warnings_) {
        if (warning && static_cast<std::size_t>(index) < duplicates.size()) {
            warning->setHidden(!duplicates[static_cast<std::size_t>(index)]);
        }
    }
    // The heights cover the whole list, including rows not made yet, which have no entry in
    // warnings_.
    if (rows_) {
        rows_->setHeights(rowHeights(store_.actions()));
    }
}

void ActionsTab::endEditing() {
    if (QWidget* focus = window_.focusWidget()) {
        focus->clearFocus();
    }
}

// Stores the key code behind a letter. An empty field stores none, and so does a letter that no
// key up to highestKeyCode types. The caller has checked the index.
void ActionsTab::changeLetter(int index, const QString& letter) {
    const auto at = static_cast<std::size_t>(index);
    std::optional<std::uint16_t> keyCode;
    if (!letter.isEmpty()) {
        const std::string wanted = letter.toStdString();
        for (std::uint16_t code = 0; code <= highestKeyCode; ++code) {
            // Keyboard::letter gives capitals, so `letter` must be one too: "m" would match no
            // key. The lowest code wins; if codes 5 and 9 both type "M", 5 is stored.
            if (Keyboard::letter(layout_, code) == wanted) {
                keyCode = code;
                break;
            }
        }
    }
    store_.editActions([&](std::vector<ShakeAction>& actions) { actions[at].keyCode = keyCode; });
    updateWarnings();
}

} // namespace kvip
