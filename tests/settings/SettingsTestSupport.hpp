#pragma once

// A settings window over the fake platform, an in-memory defaults domain and a real store
// and catalogue. The store's change callback refreshes the window as the shell does.

#include "catalog/AppCatalog.hpp"
#include "controls/CallbackPopup.hpp"
#include "kvip/testsupport/StoreOverFakes.hpp"
#include "kvip/testsupport/Wait.hpp"
#include "settings/ApplicationPopup.hpp"
#include "settings/SettingsController.hpp"
#include "store/AppStore.hpp"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kvip::testing {

template <typename T = QWidget> T* findByName(const QWidget* root, const QString& accessibleName) {
    for (T* widget : root->findChildren<T*>()) {
        if (widget->accessibleName() == accessibleName) {
            return widget;
        }
    }
    return nullptr;
}

inline QLabel* findLabel(const QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

template <typename T> T* findByText(const QWidget* root, const QString& text) {
    for (T* widget : root->findChildren<T*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

// An application pop-up as the user sees it once opened: with every offered application.
inline CallbackPopup* opened(CallbackPopup* popup) {
    if (auto* applications = qobject_cast<ApplicationPopup*>(popup)) {
        applications->offerAll();
    }
    return popup;
}

// What a user's pick of an item delivers (from the opened pop-up).
inline void choose(CallbackPopup* popup, int index) {
    opened(popup);
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

inline RunningApplication runningApp(const std::string& appID, const std::string& name) {
    return RunningApplication{appID, "/usr/share/applications/" + appID + ".desktop", name};
}

class SettingsTest : public ::testing::Test, protected FakePlatformWithDefaults {
protected:
    SettingsTest() {
        store = newStore();
        store->setActions({});
        store->onChange = [this] {
            ++changes;
            if (controller) {
                controller->refreshState();
            }
        };
        catalog = std::make_unique<AppCatalog>(platform.workspace);
    }

    ~SettingsTest() override {
        // Showing the window starts a catalogue scan: let it publish before anything goes.
        EXPECT_TRUE(waitUntil([this] { return !catalog->refreshing(); }, 10000));
        controller.reset();
        catalog.reset();
        store.reset();
    }

    SettingsController& settings() {
        if (!controller) {
            controller = std::make_unique<SettingsController>(*store, *catalog, defaults,
                                                              platform.workspace, platform.keys,
                                                              platform.layout, platform.loginItem);
        }
        return *controller;
    }

    SettingsController& settingsOnTab(int tab) {
        settings().changeTab(tab);
        return *controller;
    }

    // The selected tab's view.
    QWidget* content() { return control<QWidget>("tabView"); }
    // A control of the window found by its object name, or none.
    template <typename T> T* control(const char* objectName) {
        return settings().window()->findChild<T*>(QString::fromLatin1(objectName));
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<AppCatalog> catalog;
    std::unique_ptr<SettingsController> controller;
    int changes = 0;
};

} // namespace kvip::testing
