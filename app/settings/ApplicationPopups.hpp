#pragma once

#include "catalog/AppCatalog.hpp"
#include "settings/ApplicationPopup.hpp"
#include "store/AppStore.hpp"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
    // The offered applications are listed when the pop-up is first opened.
    ApplicationPopup* make(const std::optional<std::string>& selected, bool includeNone,
                           std::function<void(std::optional<std::string>)> selection);

signals:
    // The "Andet…" dialog has closed (the catalogue may hold a new entry).
    void rebuildRequested();

private:
    // The applications offered, in name order and by ID.
    struct Offer {
        std::vector<InstalledApp> apps;
        std::unordered_map<std::string, std::size_t> byID;
    };
    // Gathered once per turn of the event loop: a tab's pop-ups are made in one turn, and the
    // running applications take a round trip to the display each.
    const Offer& currentOffer();

    std::optional<Offer> offer_;
    const AppStore& store_;
    AppCatalog& catalog_;
    Workspace& workspace_;
    QWidget& window_;
};

} // namespace kvip
