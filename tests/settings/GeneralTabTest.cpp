/*
 * Checks the General tab against the store, the test platform and the texts on screen. A test
 * prepares the store or the controller, opens the tab, works a control found by name or text, and
 * reads back both the stored value and what is shown. Many also check whether the content widget
 * is replaced: a preset builds it anew, while slider moves, store changes and the update check
 * leave it in place. Control pointers may be kept only across steps of the second kind.
 */
#include "SettingsTestSupport.hpp"
#include "controls/CallbackButton.hpp"
#include "controls/CallbackColorWell.hpp"
#include "controls/CallbackSlider.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/Label.hpp"
#include "kvip/core/ShakeEngine.hpp"
#include "settings/SegmentedControl.hpp"
#include "updates/UpdateController.hpp"

#include <QAbstractButton>
#include <QTest>

namespace kvip::testing {
namespace {

// The helpers search content() again on each call, so they find the right controls after a rebuild
// too.
class GeneralTab : public SettingsTest {
protected:
    void open() { settingsOnTab(SettingsController::generalTab); }
    CallbackSlider* slider(const QString& title) {
        return findByName<CallbackSlider>(content(), title);
    }
    // The value text right of a tuning row's slider.
    QString valueText(const QString& title) {
        // The slider and its labels share a parent, and the value is the last label directly under
        // it. The title must name an existing row, since the slider is used without a null check.
        const auto labels = slider(title)->parentWidget()->findChildren<QLabel*>(
            QString(), Qt::FindDirectChildrenOnly);
        return labels.back()->text();
    }
    QStringList facts() {
        QStringList texts;
        // The fact labels share one object name and come back in widget order. The tests rely on
        // that order: index 0 is the distance, 1 the speed and 2 the text that ends in the time
        // window.
        for (QLabel* fact : content()->findChildren<QLabel*>(QStringLiteral("sensitivityFact"))) {
            texts << fact->text();
        }
        return texts;
    }
    SegmentedControl* sensitivity() {
        return findByName<SegmentedControl>(content(), QStringLiteral("Følsomhed"));
    }
};

TEST_F(GeneralTab, TuningRowsStoreAndShowValuesOnTheStepGrid) {
    struct Case {
        const char* row;
        double raw;
        double stored;
        const char* shown;
        // A pointer to the getter, so a single loop can read a different store value for each
        // case.
        double (AppStore::*field)() const;
    };
    // Distance is stored in steps of 5: 101.7 is nearest to 100, and 102.5, halfway, goes up to
    // 105. The other two rows use steps of 0.1, so 1.26 becomes 1.3. For 1.15 the result is 1.1,
    // as the double nearest to 1.15 lies just below the halfway point. The shown text has a
    // decimal comma.
    const Case cases[] = {
        {"Afstand", 101.7, 100, "100 pt", &AppStore::minDistance},
        {"Afstand", 102.5, 105, "105 pt", &AppStore::minDistance},
        {"Tempo", 0.84, 0.8, "0,8 pt/ms", &AppStore::minSpeed},
        {"Tempo", 1.15, 1.1, "1,1 pt/ms", &AppStore::minSpeed},
        {"Tidsvindue", 1.26, 1.3, "1,3 s", &AppStore::timeWindow},
    };
    open();
    QWidget* before = content();
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.row);
        slider(title)->setDoubleValueAsUser(c.raw);
        EXPECT_NEAR(((*store).*c.field)(), c.stored, 1e-9) << c.row << " " << c.raw;
        EXPECT_EQ(valueText(title), QString::fromUtf8(c.shown)) << c.row << " " << c.raw;
        // The knob stays where it was dragged.
        EXPECT_DOUBLE_EQ(slider(title)->doubleValue(), c.raw);
    }
    // Moving a slider must not rebuild the tab, as that would replace the slider during the drag.
    EXPECT_EQ(content(), before);
    // The facts show the last value stored for each row: 105, 1.1 and 1.3.
    EXPECT_EQ(facts(), (QStringList{"105 pt", "1,1 pt/ms", "3 / 1,3 s", "1,0 s"}));
}

TEST_F(GeneralTab, KeysMoveATuningRowByItsOwnStep) {
    struct Case {
        const char* row;
        Qt::Key key;
        double stored;
        const char* shown;
        double (AppStore::*field)() const;
    };
    // The cases run in order on one store and build on each other: distance goes from 100 to 105
    // and back to 100. Speed and time window both start at 1.2 and move by 0.1, one up and one
    // down.
    const Case cases[] = {
        {"Afstand", Qt::Key_Right, 105, "105 pt", &AppStore::minDistance},
        {"Afstand", Qt::Key_Left, 100, "100 pt", &AppStore::minDistance},
        {"Tempo", Qt::Key_Right, 1.3, "1,3 pt/ms", &AppStore::minSpeed},
        {"Tidsvindue", Qt::Key_Left, 1.1, "1,1 s", &AppStore::timeWindow},
    };
    store->setMinDistance(100);
    store->setMinSpeed(1.2);
    store->setTimeWindow(1.2);
    open();
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.row);
        // The key event goes to the inner slider widget, not to the CallbackSlider around it.
        QTest::keyClick(slider(title)->slider(), c.key);
        EXPECT_NEAR(((*store).*c.field)(), c.stored, 1e-9) << c.row;
        EXPECT_EQ(valueText(title), QString::fromUtf8(c.shown)) << c.row;
    }
}

TEST_F(GeneralTab, FactsCutDistancesTowardZero) {
    // Set straight in the store, 99.9 stays off the grid of 5 that the slider keeps to. Rounding
    // would show 100, cutting shows 99. The tab need not be open, since factValues() is asked
    // directly.
    store->setMinDistance(99.9);
    EXPECT_EQ(settings().general().factValues()[0], QStringLiteral("99 pt"));
}

TEST_F(GeneralTab, PresetWritesDistanceAndSpeedKeepsTheTimeWindowAndRebuilds) {
    store->setTimeWindow(1.7);
    open();
    QWidget* before = content();
    // Cleared after the setup and the opening, so that only the click's own writes are counted.
    changes = 0;
    sensitivity()->segment(2)->click();

    const ShakeParameters& high = ShakeParameters::presets[2];
    // Sensitivity, distance and speed make three writes. The time window is not among them and
    // keeps its 1.7.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(store->sensitivity(), 2);
    EXPECT_EQ(store->minDistance(), high.minDistance);
    EXPECT_EQ(store->minSpeed(), high.minSpeed);
    EXPECT_EQ(store->timeWindow(), 1.7);
    EXPECT_NE(content(), before);
    EXPECT_EQ(sensitivity()->selectedSegment(), 2);
    EXPECT_DOUBLE_EQ(slider(QStringLiteral("Afstand"))->doubleValue(), high.minDistance);
    // Compared with factValues() instead of a fixed text, so the test still holds if the preset's
    // numbers change.
    EXPECT_EQ(facts()[0], settings().general().factValues()[0]);
    EXPECT_EQ(facts()[2], QStringLiteral("3 / 1,7 s"));
}

TEST_F(GeneralTab, ResetSelectsMediumWithFourWrites) {
    // Both values start away from what the reset must produce, so leaving either of them alone
    // would fail the test.
    store->setSensitivity(0);
    store->setTimeWindow(2.0);
    open();
    changes = 0;
    findByText<CallbackButton>(content(), QStringLiteral("Nulstil følsomhed"))->click();

    // One write more than a preset makes: the time window is reset as well, from 2.0 to 1.2.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(store->sensitivity(), 1);
    EXPECT_EQ(store->minDistance(), ShakeParameters::presets[1].minDistance);
    EXPECT_EQ(store->minSpeed(), ShakeParameters::presets[1].minSpeed);
    EXPECT_EQ(sensitivity()->selectedSegment(), 1);
    EXPECT_EQ(valueText(QStringLiteral("Tidsvindue")), QStringLiteral("1,2 s"));
    EXPECT_EQ(facts()[2], QStringLiteral("3 / 1,2 s"));
}

TEST_F(GeneralTab, StoreChangesRefreshTheLiveControlsWithoutRebuild) {
    open();
    QWidget* before = content();
    // This pointer is used through the whole test, which works only because none of the steps
    // rebuilds the content. The last expectation confirms that it is still the same button.
    CallbackButton* preview = control<CallbackButton>("glowPreview");
    ASSERT_TRUE(preview->isEnabled());

    control<CallbackSwitch>("glowSwitch")->click();
    EXPECT_FALSE(store->glowEnabled());
    EXPECT_FALSE(preview->isEnabled());
    // Written to the store with the tab open: the switch and the preview button must follow
    // without a click.
    store->setGlowEnabled(true);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(control<CallbackSwitch>("glowSwitch")->isOn());

    store->setEnabled(false);
    EXPECT_FALSE(control<CallbackSwitch>("enabledSwitch")->isOn());
    store->setMinSpeed(2.0);
    EXPECT_EQ(facts()[1], QStringLiteral("2,0 pt/ms"));
    EXPECT_EQ(content(), before);
    EXPECT_EQ(control<CallbackButton>("glowPreview"), preview);
}

TEST_F(GeneralTab, SwitchesButtonsAndColourWellReachTheirTargets) {
    int previews = 0;
    settings().general().previewGlow = [&] { ++previews; };
    open();
    control<CallbackSwitch>("enabledSwitch")->click();
    EXPECT_FALSE(store->enabled());
    control<CallbackButton>("glowPreview")->click();
    EXPECT_EQ(previews, 1);
    auto* well = findByName<CallbackColorWell>(content(), QStringLiteral("Glow-farve"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->toolTip(), QStringLiteral("Vælg glow-farve. Standard: korbell-orange."));
    // Three different channel values, so a mix-up of red, green and blue would show.
    well->chooseColor(QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(store->glowColor(), QColor(0x11, 0x22, 0x33));
}

TEST_F(GeneralTab, FailedLoginChangeShowsTheRedLineUntilItSucceeds) {
    // Makes the next login change fail. Only the message text reaches the line shown; the error's
    // name and number do not appear in it.
    platform.loginItem.failure = PlatformError{"org.freedesktop.DBus.Error", 5, "Adgang nægtet"};
    open();
    control<CallbackSwitch>("loginSwitch")->click();
    const QString line = QStringLiteral("Start ved login kunne ikke ændres: Adgang nægtet");
    EXPECT_EQ(settings().general().loginError(), std::optional<QString>(line));
    QLabel* error = findLabel(content(), line);
    ASSERT_NE(error, nullptr);
    // The expected red is worked out from the label's own palette, so the comparison does not
    // depend on the colour theme.
    EXPECT_EQ(error->palette().color(QPalette::WindowText),
              textColor(TextColor::systemRed, error->palette()));
    EXPECT_FALSE(
        control<CallbackSwitch>("loginSwitch")->isOn()); // the real status after the rebuild

    platform.loginItem.failure.reset();
    // The switch is looked up again because the failed attempt rebuilt the content. This time the
    // change succeeds, which clears both the stored error and its label.
    control<CallbackSwitch>("loginSwitch")->click();
    EXPECT_EQ(settings().general().loginError(), std::nullopt);
    EXPECT_EQ(findLabel(content(), line), nullptr);
    EXPECT_TRUE(control<CallbackSwitch>("loginSwitch")->isOn());
    EXPECT_EQ(platform.loginItem.current, LoginItemStatus::enabled);
}

TEST_F(GeneralTab, LoginSwitchIsOnOnlyForAnEntryThatStartsThisProgram) {
    const std::pair<LoginItemStatus, bool> cases[] = {{LoginItemStatus::enabled, true},
                                                      {LoginItemStatus::notRegistered, false},
                                                      {LoginItemStatus::notFound, false}};
    for (auto [status, on] : cases) {
        // The status is set before the tab is opened, so the switch is checked as it is first
        // shown for that status.
        platform.loginItem.current = status;
        open();
        // An entry that starts nothing (not found) shows as off.
        EXPECT_EQ(control<CallbackSwitch>("loginSwitch")->isOn(), on);
    }
}

TEST_F(GeneralTab, UpdateButtonFollowsTheRunningCheckWithoutRebuild) {
    int checks = 0;
    settings().general().checkUpdates = [&] { ++checks; };
    // Set before the tab opens, so the button has to start out in its busy state instead of being
    // switched to it.
    settings().general().setCheckingUpdates(true);
    open();
    CallbackButton* button = control<CallbackButton>("updateButton");
    EXPECT_EQ(button->text(), QStringLiteral("Søger…"));
    EXPECT_FALSE(button->isEnabled());

    settings().general().setCheckingUpdates(false);
    // The same button must change its text and become enabled again; a rebuild would have put
    // another in its place.
    EXPECT_EQ(control<CallbackButton>("updateButton"), button);
    EXPECT_EQ(button->text(), QStringLiteral("Søg efter opdateringer…"));
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(checks, 1);
}

TEST_F(GeneralTab, VersionRowNamesTheVersionAndTheUpdateHost) {
    open();
    // Both texts are put together from the program's own version and default host, so a change to
    // either needs no edit here.
    EXPECT_NE(findLabel(content(), QStringLiteral("Kvip AI ") + UpdateController::version()),
              nullptr);
    EXPECT_NE(findLabel(content(), QStringLiteral("Kontrollerer den nyeste version på ") +
                                       UpdateServer{}.host),
              nullptr);
}

TEST_F(GeneralTab, OtherTabsLeaveTheGeneralFieldsEmpty) {
    open();
    ASSERT_NE(control<CallbackSwitch>("enabledSwitch"), nullptr);
    settings().changeTab(SettingsController::actionsTab);
    // Lookups give null once another tab is shown. The two calls further down must cope with that,
    // and the checking state must still be remembered.
    EXPECT_EQ(control<CallbackSwitch>("enabledSwitch"), nullptr);
    EXPECT_EQ(control<CallbackButton>("updateButton"), nullptr);
    EXPECT_TRUE(content()->findChildren<QLabel*>(QStringLiteral("sensitivityFact")).isEmpty());
    settings().general().setCheckingUpdates(true); // no button to follow: nothing happens
    settings().refreshState();
    EXPECT_TRUE(settings().general().checkingUpdates());
}

} // namespace
} // namespace kvip::testing
