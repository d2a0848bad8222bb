#pragma once

#include <QMainWindow>
#include <functional>

class QToolBar;

namespace kvip {

class SegmentedControl;

// The settings window: 640 px wide, its height set from outside, a fixed toolbar that holds only
// the tab control in the middle. Closing it only hides it.
class SettingsWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int windowWidth = 640;

    explicit SettingsWindow(SegmentedControl* tabs);

    // After every move, resize or showing, and when the window is closed (hidden).
    std::function<void()> onGeometryChange;
    std::function<void()> onClose;
    // The "show settings" shortcut (there is no global application menu to hold it).
    std::function<void()> onShowSettings;

    QToolBar* toolbar() const { return toolbar_; }
    // The height of the decoration the window manager draws around the client area (0 without).
    int decorationHeight() const { return frameGeometry().height() - height(); }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void geometryChanged();

    QToolBar* toolbar_;
};

} // namespace kvip
