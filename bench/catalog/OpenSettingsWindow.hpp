#pragma once

// The settings window over the catalogue of a generated desktop, wired as the program wires
// them: every catalogue update that reaches the open window renders it again.

#include "catalog/AppCatalog.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/platform/Services.hpp"
#include "settings/SettingsController.hpp"
#include "store/AppStore.hpp"

#include <QFile>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

namespace kvip::bench {

// Writes the entry `id` named `name` into `folder`, shaped like an installed one.
inline void writeEntry(const QString& folder, const QString& id, const QString& name) {
    QFile file(folder + QLatin1Char('/') + id + QStringLiteral(".desktop"));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return;
    }
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=utilities-terminal"
                              "\nExec=true\nCategories=Utility;\n")
                   .arg(name)
                   .toUtf8());
}

// The ID of the i-th generated entry.
inline QString entryID(int i) {
    return QStringLiteral("org.example.Entry%1").arg(i, 5, 10, QLatin1Char('0'));
}

class OpenSettingsWindow {
public:
    OpenSettingsWindow(const Services& services, const std::vector<ShakeAction>& actions,
                       const std::vector<std::string>& ignored)
        : store(defaults_, *services.workspace, *services.loginItem), catalog(*services.workspace),
          settings(store, catalog, defaults_, *services.workspace, *services.keys, *services.layout,
                   *services.loginItem) {
        store.setActions(actions);
        store.setIgnoredAppIDs(ignored);
        catalog.onRefresh = [this] {
            ++updates;
            settings.refreshCatalog();
        };
        store.onChange = [this] { settings.refreshState(); };
    }

private:
    fakes::InMemoryDefaults defaults_;

public:
    AppStore store;
    AppCatalog catalog;
    SettingsController settings;
    int updates = 0; // catalogue updates that reached the window
};

} // namespace kvip::bench
