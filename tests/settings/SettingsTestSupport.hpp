#pragma once

// A settings window over the fake platform, an in-memory defaults domain and a real store
// and catalogue. The store's change callback refreshes the window as the shell does.

#include "catalog/AppCatalog.hpp"
#include "controls/CallbackPopup.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "settings/SettingsController.hpp"
#include "store/AppStore.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kvip::testing {

// One application for the whole run, made on first use and ended after the last test, so that
// Qt lets go of its font caches before the leak checker looks.
class QtEnvironment : public ::testing::Environment {
public:
    static QApplication& application() {
        static int argc = 1;
        static char name[] = "settings-tests";
        static char* argv[] = {name, nullptr};
        if (!instance_) {
            instance_ = new QApplication(argc, argv);
        }
        return *instance_;
    }
    void TearDown() override {
        delete instance_;
        instance_ = nullptr;
    }

private:
    static inline QApplication* instance_ = nullptr;
};

inline const bool qtEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new QtEnvironment), true);

inline QApplication& qtApplication() {
    return QtEnvironment::application();
}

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

// What a user's pick of an item delivers.
inline void choose(CallbackPopup* popup, int index) {
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

inline RunningApplication runningApp(const std::string& bundleID, const std::string& name) {
    return RunningApplication{bundleID, "/usr/share/applications/" + bundleID + ".desktop",
                              ActivationPolicy::regular, name, false};
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        qtApplication();
        store = std::make_unique<AppStore>(defaults, services);
        store->setActions({});
        store->onChange = [this] {
            ++changes;
            if (controller) {
                controller->refreshState();
            }
        };
        catalog = std::make_unique<AppCatalog>(services);
    }

    ~SettingsTest() override {
        // Showing the window starts a catalogue scan: let it publish before anything goes.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !catalog->refreshing(); }, 10000));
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

    fakes::FakePlatform platform;
    fakes::InMemoryDefaults defaults;
    Services services = platform.services();
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AppCatalog> catalog;
    std::unique_ptr<SettingsController> controller;
    int changes = 0;
};

} // namespace kvip::testing
