#pragma once

#include <QObject>

class QWidget;

namespace kvip {

// One tab of the settings window. It builds its view from the store on every view() call,
// keeps its own state and its live controls, and asks for a rebuild when its layout changes;
// the window controller shows the view and fits the window to it.
class SettingsTab : public QObject {
    Q_OBJECT
public:
    // A group across the tab, and a row inside a group (the group's inset is 14 on each side).
    static constexpr int sectionWidth = 592;
    static constexpr int rowWidth = 564;

    using QObject::QObject;

    // A fresh view; the tab's live controls are the new view's from now on.
    virtual QWidget* view() = 0;

signals:
    // The tab's content changed shape: the window builds the view again.
    void rebuildRequested();
};

} // namespace kvip
