#pragma once

#include "catalog/AppCatalog.hpp"
#include "pipeline/AppStore.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kvip {

// The settings window with its three tabs; made on first use and kept for the whole run.
class SettingsController : public QObject {
    Q_OBJECT
public:
    SettingsController(AppStore& store, AppCatalog& catalog, DefaultsDomain& defaults,
                       const Services& services, QObject* parent = nullptr);
    ~SettingsController() override;

    std::function<void()> previewGlow;
    std::function<void()> checkUpdates;

    bool checkingUpdates() const { return checkingUpdates_; }
    void setCheckingUpdates(bool checking);
    const std::optional<QString>& loginError() const { return loginError_; }
    void setLoginError(std::optional<QString> error);

    void show();
    void refreshState();
    void refreshCatalog();
    void render();

    QWidget* window() const;
    int selectedTab() const { return selectedTab_; }

private:
    bool checkingUpdates_ = false;
    std::optional<QString> loginError_;
    int selectedTab_ = 1;
};

} // namespace kvip
