/*
 * Owns the settings window and its three tabs, and shows one tab at a time. render() builds the
 * selected tab's view from scratch, swaps it in as the central widget and measures it; fitWindow()
 * then sets the window's height and position. Rebuild requests from the tabs and pop-ups, tab
 * changes and show() all go through render(). Geometry changes come back through
 * windowGeometryChanged(), which either fits the window again or stores its frame.
 */
#include "settings/SettingsController.hpp"

#include "lifetime/BoundTo.hpp"
#include "settings/SegmentedControl.hpp"
#include "settings/SettingsWindow.hpp"
#include "settings/WindowPlacement.hpp"
#include "store/PersistedSetting.hpp"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kvip {

namespace {

constexpr int minimumFrameHeight = 380;
// The tab sits 20 below the toolbar and at least 24 above the bottom, 24 from either side.
constexpr int tabTop = 20;
constexpr int tabBottom = 24;
constexpr int tabSide = 24;
// The width used to measure a tab must equal the width its sections are built with, or wrapped
// text would be measured wrongly; the assertion holds the two together.
constexpr int tabWidth = SettingsWindow::windowWidth - 2 * tabSide;
static_assert(tabWidth == SettingsTab::sectionWidth);

// Wrapping text grows taller as it gets narrower, so such a view is asked for its height at the
// real tab width.
int fittingHeight(QWidget* view) {
    return view->hasHeightForWidth() ? view->heightForWidth(tabWidth) : view->sizeHint().height();
}

// A Wayland client cannot place its windows: the compositor does. The stored frame is then kept
// as it is (for a later session on X11) and neither applied nor replaced by where the window
// happens to be.
bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

// The members depend on each other in this order: the window takes the segmented control, the
// pop-ups take the window, and two of the tabs take the pop-ups.
SettingsController::SettingsController(AppStore& store, AppCatalog& catalog,
                                       DefaultsDomain& defaults, Workspace& workspace,
                                       KeyState& keys, KeyboardLayout& layout, LoginItem& loginItem,
                                       QObject* parent)
    : QObject(parent), catalog_(catalog), defaults_(defaults),
      tabs_(new SegmentedControl(
          {QStringLiteral("Generelt"), QStringLiteral("Handlinger"), QStringLiteral("Ignorér")},
          100, nullptr)),
      window_(new SettingsWindow(tabs_)), popups_(store, catalog, workspace, *window_, this),
      general_(store, loginItem, this), actions_(store, popups_, keys, layout, *window_, this),
      ignored_(store, catalog, popups_, workspace, this) {
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setSelectedSegment(selectedTab_);
    tabs_->setAccessibleName(QStringLiteral("Indstillingsfaner"));
    tabs_->onSelect = boundTo(this, [this](int tab) { changeTab(tab); });
    // The window dies first in the destructor: its callbacks need no binding.
    window_->onGeometryChange = [this] { windowGeometryChanged(); };
    window_->onClose = [this] { saveFrame(); };
    window_->onShowSettings = [this] { show(); };
    for (SettingsTab* tab : std::initializer_list<SettingsTab*>{&general_, &actions_, &ignored_}) {
        connect(tab, &SettingsTab::rebuildRequested, this, &SettingsController::render);
    }
    connect(&popups_, &ApplicationPopups::rebuildRequested, this, &SettingsController::render);

    // The stored position is applied before render(), since fitWindow() works from the window's
    // current frame.
    restoreFrame();
    render();
    // Centres the window once, when no position has been recorded yet. This follows render(), so
    // the frame already has its fitted height.
    if (!persisted::read(defaults_, setting::windowPositioned)) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(window_->screen()->availableGeometry().center());
        window_->move(frame.topLeft());
        persisted::write(defaults_, setting::windowPositioned, true);
    }
}

// The callbacks are cleared first, so that closing or moving during the deletion cannot call back
// into this object. The window goes while the tabs and pop-ups, as members, still exist.
SettingsController::~SettingsController() {
    window_->onGeometryChange = nullptr;
    window_->onClose = nullptr;
    window_->onShowSettings = nullptr;
    delete window_;
}

QWidget* SettingsController::window() const {
    return window_;
}

void SettingsController::refreshState() {
    general_.refreshState();
}

void SettingsController::show() {
    render();
    window_->show();
    if (window_->isMinimized()) {
        // Clears just the minimized bit, so that a maximized state, for example, survives.
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    }
    window_->raise();
    window_->activateWindow();
    catalog_.refresh();
}

void SettingsController::refreshCatalog() {
    // A rebuild would replace the line edit that has the focus and lose what is being typed; a
    // hidden window needs none, as show() renders anyway.
    if (window_->isVisible() && !letterBeingEdited()) {
        render();
    }
}

void SettingsController::changeTab(int tab) {
    // Editing ends while the old view is still in place, so its fields can react to losing the
    // focus before render() replaces them.
    endEditing();
    selectedTab_ = tab;
    tabs_->setSelectedSegment(tab);
    render();
}

void SettingsController::endEditing() {
    if (QWidget* focus = window_->focusWidget()) {
        focus->clearFocus();
    }
}

bool SettingsController::letterBeingEdited() const {
    QWidget* focus = window_->focusWidget();
    // focusWidget() also remembers a child while the window is inactive; hasFocus() tells whether
    // it really has the keyboard.
    return focus && focus->hasFocus() && qobject_cast<QLineEdit*>(focus);
}

QWidget* SettingsController::selectedView() {
    switch (selectedTab_) {
    case generalTab:
        return generalView();
    case ignoredTab:
        return ignoredView();
    default:
        return actionsView();
    }
}

void SettingsController::render() {
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(tabSide, tabTop, tabSide, tabBottom);
    layout->setSpacing(0);
    QWidget* tab = selectedView();
    tab->setObjectName(QStringLiteral("tabView"));
    layout->addWidget(tab, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);

    // The old controls may be inside their own callback right now: delete them afterwards.
    if (QWidget* old = window_->takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    window_->setCentralWidget(container);
    // Applies the style first, as fonts and style can change the size hints measured next.
    container->ensurePolished();

    // A toolbar of 40 and a tab of 300 give 40 + 20 + 300 + 24 = 384.
    contentHeight_ =
        window_->toolbar()->sizeHint().height() + tabTop + fittingHeight(tab) + tabBottom;
    fitWindow();
}

void SettingsController::fitWindow() {
    // The floor counts the decoration the window manager reports (none without one).
    const int decoration = window_->decorationHeight();
    // With a decoration of 30, a content height of 340 gives 370, raised to 380, so the inside
    // becomes 350; a content height of 400 gives a frame of 430 and an inside of 400.
    const int frameHeight = std::max(minimumFrameHeight, contentHeight_ + decoration);
    const QRect frame = window_->frameGeometry();
    const QScreen* screen = window_->screen();
    const QRect available = screen ? screen->availableGeometry() : frame;

    // Resizing and moving report geometry changes of their own; the flag makes
    // windowGeometryChanged() ignore those that arrive meanwhile, which would otherwise start
    // another fit or save a half-finished frame.
    fitting_ = true;
    window_->setFixedHeight(frameHeight - decoration);
    window_->move(placedFrameOrigin(frame, available, frameHeight));
    fitting_ = false;
    // Remembered so that a decoration reported later is noticed and leads to a new fit.
    fittedDecoration_ = decoration;
    if (window_->isVisible()) {
        saveFrame();
    }
}

void SettingsController::windowGeometryChanged() {
    if (fitting_ || !window_->isVisible()) {
        return;
    }
    // The window manager reports its decoration only after the window is mapped.
    if (window_->decorationHeight() != fittedDecoration_) {
        fitWindow();
    } else {
        saveFrame();
    }
}

void SettingsController::saveFrame() {
    if (compositorPlacesWindows()) {
        return;
    }
    const std::string frame = encodeFrame(window_->frameGeometry()).toStdString();
    // Geometry changes arrive in quick succession during a drag; an unchanged frame is not written
    // again.
    if (persisted::read(defaults_, setting::windowFrame) != frame) {
        persisted::write(defaults_, setting::windowFrame, frame);
    }
}

void SettingsController::restoreFrame() {
    if (compositorPlacesWindows()) {
        return;
    }
    if (auto frame =
            decodeFrame(QString::fromStdString(persisted::read(defaults_, setting::windowFrame)))) {
        // Only the position is restored: the height follows from the content in fitWindow(). A
        // stored text that yields no frame leaves the window where it is.
        window_->move(frame->topLeft());
    }
}

} // namespace kvip
