#include "settings/SettingsController.hpp"

#include "controls/Controls.hpp"
#include "settings/SegmentedControl.hpp"
#include "settings/SettingsWindow.hpp"
#include "settings/WindowPlacement.hpp"

#include <QLabel>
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
constexpr int tabWidth = SettingsWindow::windowWidth - 2 * tabSide;
const std::string positionedKey = "settingsPositioned";
const std::string frameKey = "KvipAISettings";

int fittingHeight(QWidget* view) {
    return view->hasHeightForWidth() ? view->heightForWidth(tabWidth) : view->sizeHint().height();
}

template <typename T> std::vector<T*> present(const std::vector<QPointer<T>>& views) {
    std::vector<T*> result;
    for (const auto& view : views) {
        if (view) {
            result.push_back(view);
        }
    }
    return result;
}

} // namespace

SettingsController::SettingsController(AppStore& store, AppCatalog& catalog,
                                       DefaultsDomain& defaults, const Services& services,
                                       QObject* parent)
    : QObject(parent), store_(store), catalog_(catalog), defaults_(defaults), services_(services),
      tabs_(new SegmentedControl(
          {QStringLiteral("Generelt"), QStringLiteral("Handlinger"), QStringLiteral("Ignorér")},
          100, nullptr)),
      window_(new SettingsWindow(tabs_)) {
    tabs_->setSelectedSegment(selectedTab_);
    tabs_->setAccessibleName(QStringLiteral("Indstillingsfaner"));
    tabs_->onSelect = [self = QPointer(this)](int tab) {
        if (self) {
            self->changeTab(tab);
        }
    };
    window_->onGeometryChange = [this] { windowGeometryChanged(); };
    window_->onClose = [this] { saveFrame(); };
    window_->onShowSettings = [this] { show(); };

    restoreFrame();
    render();
    if (!defaults_.boolForKey(positionedKey)) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(window_->screen()->availableGeometry().center());
        window_->move(frame.topLeft());
        defaults_.setBool(positionedKey, true);
    }
}

SettingsController::~SettingsController() {
    window_->onGeometryChange = nullptr;
    window_->onClose = nullptr;
    window_->onShowSettings = nullptr;
    delete window_;
}

QWidget* SettingsController::window() const {
    return window_;
}

std::vector<QLabel*> SettingsController::warnings() const {
    std::vector<QLabel*> shown;
    for (const auto& [index, warning] : warnings_) {
        if (warning) {
            shown.push_back(warning);
        }
    }
    return shown;
}

std::vector<QLabel*> SettingsController::sensitivityFacts() const {
    return present(sensitivityFacts_);
}

void SettingsController::setLoginError(std::optional<QString> error) {
    loginError_ = std::move(error);
}

void SettingsController::show() {
    render();
    window_->show();
    if (window_->isMinimized()) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    }
    window_->raise();
    window_->activateWindow();
    catalog_.refresh();
}

void SettingsController::refreshCatalog() {
    if (window_->isVisible() && !letterBeingEdited()) {
        render();
    }
}

void SettingsController::changeTab(int tab) {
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
    return focus && focus->hasFocus() && qobject_cast<QLineEdit*>(focus);
}

void SettingsController::render() {
    warnings_.clear();
    enabledSwitch_ = nullptr;
    loginSwitch_ = nullptr;
    glowSwitch_ = nullptr;
    glowPreview_ = nullptr;
    updateButton_ = nullptr;
    sensitivityFacts_.clear();
    letterPermissionInfo_ = nullptr;

    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(tabSide, tabTop, tabSide, tabBottom);
    layout->setSpacing(0);
    QWidget* tab = selectedTab_ == generalTab   ? generalView()
                   : selectedTab_ == ignoredTab ? ignoredView()
                                                : actionsView();
    layout->addWidget(tab, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);

    // The old controls may be inside their own callback right now: delete them afterwards.
    if (QWidget* old = window_->takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    window_->setCentralWidget(container);
    container->ensurePolished();
    content_ = tab;

    contentHeight_ =
        window_->toolbar()->sizeHint().height() + tabTop + fittingHeight(tab) + tabBottom;
    fitWindow();
}

void SettingsController::fitWindow() {
    // The floor counts the decoration the window manager reports (none without one).
    const int decoration = window_->decorationHeight();
    const int frameHeight = std::max(minimumFrameHeight, contentHeight_ + decoration);
    const QRect frame = window_->frameGeometry();
    const QScreen* screen = window_->screen();
    const QRect available = screen ? screen->availableGeometry() : frame;

    fitting_ = true;
    window_->setFixedHeight(frameHeight - decoration);
    window_->move(placedFrameOrigin(frame, available, frameHeight));
    fitting_ = false;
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
    const std::string frame = encodeFrame(window_->frameGeometry()).toStdString();
    if (defaults_.stringForKey(frameKey) != frame) {
        defaults_.setString(frameKey, frame);
    }
}

void SettingsController::restoreFrame() {
    if (auto text = defaults_.stringForKey(frameKey)) {
        if (auto frame = decodeFrame(QString::fromStdString(*text))) {
            window_->move(frame->topLeft());
        }
    }
}

} // namespace kvip
