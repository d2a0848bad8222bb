#pragma once

#include "kvip/core/ShakeAction.hpp"
#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "settings/ApplicationPopups.hpp"
#include "settings/SettingsTab.hpp"
#include "store/AppStore.hpp"

#include <QPointer>
#include <QString>
#include <map>
#include <vector>

class QLabel;

namespace kvip {

class LazyRows;

// The Actions tab: one row per action (modifier, optional letter, application), live duplicate
// warnings, and a notice where the desktop lets no letter key be read. Removing a row ends the
// edit under way in `window` first.
class ActionsTab : public SettingsTab {
    Q_OBJECT
public:
    // The list is a row narrower than its group; a row's left part holds modifier and letter.
    static constexpr int listWidth = rowWidth;
    static constexpr int listMaxHeight = 236;

    ActionsTab(AppStore& store, ApplicationPopups& popups, KeyState& keys, KeyboardLayout& layout,
               QWidget& window, QObject* parent = nullptr);

    QWidget* view() override;

private:
    QWidget* actionRow(int index, const ShakeAction& action);
    // While an action has a letter that the desktop cannot read: says where letters work.
    QWidget* lettersUnreadableNotice();
    bool validIndex(int index) const;
    void updateWarnings();
    void changeLetter(int index, const QString& letter);
    void endEditing();

    AppStore& store_;
    ApplicationPopups& popups_;
    KeyState& keys_;
    KeyboardLayout& layout_;
    QWidget& window_;
    QPointer<LazyRows> rows_;
    std::map<int, QPointer<QLabel>> warnings_; // of the rows that exist, by row index
};

} // namespace kvip
