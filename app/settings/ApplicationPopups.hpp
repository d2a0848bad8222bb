#pragma once

#include "catalog/AppCatalog.hpp"
#include "controls/CallbackPopup.hpp"
#include "store/AppStore.hpp"

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kvip {

// Makes the application pop-ups of the Actions and Ignore tabs: a first item, the offered
// applications with their icons, the current value when it is not offered, and "Andet…", which
// opens the catalogue's file dialog over `window`.
class ApplicationPopups : public QObject {
    Q_OBJECT
public:
    ApplicationPopups(const AppStore& store, AppCatalog& catalog, Workspace& workspace,
                      QWidget& window, QObject* parent = nullptr);

    // `includeNone`: the first item is "Ingen" (reported as none); otherwise a placeholder that
    // reports nothing, and the ignored applications are left out. `selection` gets each pick.
    CallbackPopup* make(const std::optional<std::string>& selected, bool includeNone,
                        std::function<void(std::optional<std::string>)> selection);

signals:
    // The "Andet…" dialog has closed (the catalogue may hold a new entry).
    void rebuildRequested();

private:
    const AppStore& store_;
    AppCatalog& catalog_;
    Workspace& workspace_;
    QWidget& window_;
};

} // namespace kvip
