#pragma once

#include "catalog/AppCatalog.hpp"
#include "pipeline/AppStore.hpp"

#include <QObject>
#include <functional>

namespace kvip {

// The tray item: icon with its star, tooltip and menu.
class StatusController : public QObject {
    Q_OBJECT
public:
    StatusController(AppStore& store, AppCatalog& catalog, const Services& services,
                     QObject* parent = nullptr);
    ~StatusController() override;

    std::function<void()> showSettings;
    std::function<void()> checkUpdates;
    bool checkingUpdates = false;

    void update();
};

} // namespace kvip
