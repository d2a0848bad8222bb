#pragma once

#include "kvip/core/ShakeAction.hpp"
#include "kvip/platform/KeyState.hpp"
#include "kvip/platform/KeyboardLayout.hpp"
#include "kvip/platform/Workspace.hpp"
#include "settings/ApplicationPopups.hpp"
#include "settings/SettingsTab.hpp"
#include "store/AppStore.hpp"

#include <QPointer>
#include <QString>
#include <vector>

class QLabel;

namespace kvip {

// The Actions tab: one row per action (modifier, optional letter, application), live duplicate
// warnings, and the notice and prompt for reading letter keys. Dialogs open over `window`.
class ActionsTab : public SettingsTab {
    Q_OBJECT
public:
    // The list is a row narrower than its group; a row's left part holds modifier and letter.
    static constexpr int listWidth = rowWidth;
    static constexpr int listMaxHeight = 236;

    ActionsTab(AppStore& store, ApplicationPopups& popups, KeyState& keys, KeyboardLayout& layout,
               Workspace& workspace, QWidget& window, QObject* parent = nullptr);

    QWidget* view() override;
    // Asks, in a window-modal alert, to allow reading the letter keys.
    void requestLetterPermission();

private:
    QWidget* actionRow(int index, const ShakeAction& action);
    QWidget* letterPermissionNotice();
    bool validIndex(int index) const;
    void updateWarnings();
    void changeLetter(int index, const QString& letter);
    void endEditing();

    AppStore& store_;
    ApplicationPopups& popups_;
    KeyState& keys_;
    KeyboardLayout& layout_;
    Workspace& workspace_;
    QWidget& window_;
    std::vector<QPointer<QLabel>> warnings_;
    // Set by the first letter typed without listen access: the prompt comes up once.
    bool permissionPromptScheduled_ = false;
};

} // namespace kvip
