/*
 * Builds the tab's three groups and ties their controls to the store and the login item. Edits are
 * written from the controls' callbacks; a preset, a reset and a change of the login item also emit
 * rebuildRequested, to ask for a view with the new values. Changes from elsewhere reach the
 * controls through refreshState and setCheckingUpdates, which work on the widgets last built.
 * loginError_ and checkingUpdates_ are kept between builds, so a new view shows them again.
 */
#include "settings/GeneralTab.hpp"

#include "controls/CallbackButton.hpp"
#include "controls/CallbackColorWell.hpp"
#include "controls/CallbackSlider.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "kvip/core/ShakeEngine.hpp"
#include "lifetime/BoundTo.hpp"
#include "settings/RowsAndColumns.hpp"
#include "settings/SegmentedControl.hpp"
#include "settings/SettingsFormat.hpp"
#include "updates/UpdateController.hpp"

#include <QFontDatabase>

namespace kvip {

namespace {

constexpr int tuningTitleWidth = 100;
constexpr int tuningValueWidth = 100;
constexpr int sliderWidth = 340;
// Four facts with gaps of 8 take 4 * 135 + 3 * 8 = 564, as wide as a tuning row: 100 + 340 + 100
// and two gaps of 12. Change these widths together to keep the edges aligned.
constexpr int factWidth = 135;
constexpr int presetSegmentWidth = 78;

// Every status but enabled shows the switch as off.
bool loginItemOn(LoginItemStatus status) {
    return status == LoginItemStatus::enabled;
}

CallbackSwitch::State switchState(bool on) {
    return on ? CallbackSwitch::State::on : CallbackSwitch::State::off;
}

QString updateButtonTitle(bool checking) {
    return checking ? QStringLiteral("Søger…") : QStringLiteral("Søg efter opdateringer…");
}

QFont monospaced(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt takes whole pixels here, so a size of 12.5 would become 12.
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

QLabel* withWidth(QLabel* view, int width) {
    view->setFixedWidth(width);
    return view;
}

// Returns the concrete type, so that the result can go straight into a member such as
// enabledSwitch_.
template <typename T> T* named(T* view, const char* objectName) {
    view->setObjectName(QString::fromLatin1(objectName));
    return view;
}

// Calling an empty std::function throws std::bad_function_call, so a button whose callback has not
// been set does nothing instead.
void runIfSet(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

QWidget* toggleRow(const QString& title, const QString& hint, QWidget* control) {
    QWidget* text = column({label(title, 13, QFont::DemiBold, TextColor::label),
                            label(hint, 12, QFont::Normal, TextColor::secondaryLabel)},
                           3, ColumnAlignment::fill);
    QWidget* line = row({text, control}, 8);
    fillRoom(line, text);
    line->setFixedWidth(SettingsTab::rowWidth);
    return line;
}

} // namespace

GeneralTab::GeneralTab(AppStore& store, LoginItem& loginItem, QObject* parent)
    : SettingsTab(parent), store_(store), loginItem_(loginItem) {}

QWidget* GeneralTab::view() {
    // sensitivitySection appends to this list. Without the clearing, a second build would leave
    // eight entries, and refreshState, which writes four values, would update the four old labels
    // and miss the new ones.
    sensitivityFacts_.clear();
    QWidget* tab =
        column({group(basicsSection(), sectionWidth), group(sensitivitySection(), sectionWidth),
                group(updatesSection(), sectionWidth)},
               14);

    if (loginError_) {
        append(tab, label(*loginError_, 11, QFont::Normal, TextColor::systemRed));
    }
    return tab;
}

QWidget* GeneralTab::basicsSection() {
    enabledSwitch_ =
        named(new CallbackSwitch(store_.enabled(),
                                 boundTo(this, [this](bool on) { store_.setEnabled(on); })),
              "enabledSwitch");
    enabledSwitch_->setAccessibleName(QStringLiteral("Aktiv"));
    // The login item itself is asked, not the store, so the switch shows the status it reports.
    loginSwitch_ =
        named(new CallbackSwitch(loginItemOn(loginItem_.status()),
                                 boundTo(this, [this](bool on) { changeLaunchAtLogin(on); })),
              "loginSwitch");
    loginSwitch_->setAccessibleName(QStringLiteral("Start ved login"));
    glowSwitch_ =
        named(new CallbackSwitch(store_.glowEnabled(),
                                 boundTo(this, [this](bool on) { store_.setGlowEnabled(on); })),
              "glowSwitch");
    glowSwitch_->setAccessibleName(QStringLiteral("Glow omkring markøren"));
    // previewGlow is read at the click, so it may be set after the view is built.
    glowPreview_ = named(new CallbackButton(QStringLiteral("Prøv animation"),
                                            boundTo(this, [this] { runIfSet(previewGlow); })),
                         "glowPreview");
    glowPreview_->setEnabled(store_.glowEnabled());
    auto* colorWell = new CallbackColorWell(
        store_.glowColor(),
        boundTo(this, [this](const QColor& color) { store_.setGlowColor(color); }));
    colorWell->setAccessibleName(QStringLiteral("Glow-farve"));
    colorWell->setToolTip(QStringLiteral("Vælg glow-farve. Standard: korbell-orange."));
    QWidget* glowControls = row({colorWell, glowPreview_, glowSwitch_}, 8);

    return column({toggleRow(QStringLiteral("Aktiv"), QStringLiteral("Lyt efter shake-bevægelser"),
                             enabledSwitch_),
                   separator(),
                   toggleRow(QStringLiteral("Start ved login"),
                             QStringLiteral("Starter skjult i menulinjen"), loginSwitch_),
                   separator(),
                   toggleRow(QStringLiteral("Glow omkring markøren"),
                             QStringLiteral("Vælg farve. Lyset følger musen, mens du kviper."),
                             glowControls)},
                  12);
}

QWidget* GeneralTab::sensitivitySection() {
    QStringList presetLabels;
    // The segments follow the order of setting::presets: changeSensitivity uses a segment's
    // position as an index into it, and the store holds that same number.
    for (const setting::Preset& preset : setting::presets) {
        presetLabels << fromUtf8(preset.label);
    }
    auto* sensitivity =
        new SegmentedControl(presetLabels, presetSegmentWidth,
                             boundTo(this, [this](int preset) { changeSensitivity(preset); }));
    sensitivity->setSelectedSegment(static_cast<int>(store_.sensitivity()));
    sensitivity->setAccessibleName(QStringLiteral("Følsomhed"));

    // In the order of factValues, which must give no more values than there are titles: the loop
    // below runs over the values.
    static const char* const factTitles[] = {"Min. distance", "Min. hastighed", "Vendinger",
                                             "Cooldown"};
    QWidget* facts = row({}, 8);
    const std::vector<QString> values = factValues();
    for (std::size_t i = 0; i < values.size(); ++i) {
        QLabel* value =
            named(label(values[i], 12, QFont::DemiBold, TextColor::label), "sensitivityFact");
        value->setFont(monospaced(12, QFont::DemiBold));
        sensitivityFacts_.emplace_back(value);
        QLabel* title =
            label(QString::fromUtf8(factTitles[i]), 11, QFont::Normal, TextColor::secondaryLabel);
        append(facts, group(column({title, value}, 4), factWidth));
    }

    QLabel* explanation =
        label(QStringLiteral("Større afstand og højere tempo kræver et tydeligere kvip. Et "
                             "længere tidsvindue giver mere tid til tre vendinger."),
              11, QFont::Normal, TextColor::secondaryLabel);
    explanation->setFixedWidth(rowWidth);

    auto* reset = new CallbackButton(QStringLiteral("Nulstil følsomhed"),
                                     boundTo(this, [this] { resetSensitivity(); }));
    QWidget* header =
        row({label(QStringLiteral("Følsomhed"), 13, QFont::DemiBold, TextColor::label),
             new FlexibleSpace, sensitivity},
            8);
    header->setFixedWidth(rowWidth);

    QWidget* distanceRow = tuningRow(QStringLiteral("Afstand"), setting::minDistance);
    QWidget* speedRow = tuningRow(QStringLiteral("Tempo"), setting::minSpeed);
    QWidget* windowRow = tuningRow(QStringLiteral("Tidsvindue"), setting::timeWindow);
    // Seconds are shown as the time window shows them.
    QLabel* minimum =
        label(QStringLiteral("Kvip mindst ") +
                  shownValue(setting::timeWindow, ShakeEngine::defaultMinimumDuration) +
                  QStringLiteral(" — appen åbner straks."),
              11, QFont::Normal, TextColor::secondaryLabel);
    minimum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QWidget* resetRow = row({reset, minimum}, 12);
    fillRoom(resetRow, minimum);
    resetRow->setFixedWidth(rowWidth);

    return column(
        {header, facts, separator(), distanceRow, speedRow, windowRow, explanation, resetRow}, 12);
}

QWidget* GeneralTab::updatesSection() {
    updateButton_ = named(new CallbackButton(updateButtonTitle(checkingUpdates_),
                                             boundTo(this, [this] { runIfSet(checkUpdates); })),
                          "updateButton");
    updateButton_->setEnabled(!checkingUpdates_);
    return toggleRow(QStringLiteral("Kvip AI ") + UpdateController::version(),
                     QStringLiteral("Kontrollerer den nyeste version på ") + UpdateServer{}.host,
                     updateButton_);
}

// Makes a slider row for one setting. `entry` tells store_.value and store_.set which setting is
// meant; its range supplies the slider's limits and step, and goes to shownValue with the number
// to be written.
template <typename Entry> QWidget* GeneralTab::tuningRow(const QString& title, const Entry& entry) {
    const setting::Range<double>& range = entry;
    const double value = store_.value(entry);
    QLabel* name = withWidth(label(title, 12, QFont::Normal, TextColor::label), tuningTitleWidth);
    QLabel* shown =
        withWidth(label(shownValue(range, value), 12, QFont::Normal, TextColor::secondaryLabel),
                  tuningValueWidth);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The knob keeps its own position; the text and the store get the value on the step grid.
    const auto update =
        boundTo(this, [this, entry](double rounded) { store_.set(entry, rounded); });
    // The callback is bound to `shown`, which it writes to, and `update` to the tab, so each part
    // depends on the object it uses. Text and store get the same rounded number and cannot drift
    // apart.
    auto* slider = new CallbackSlider(range.minimum, range.maximum, value,
                                      boundTo(shown, [shown, range, update](double raw) {
                                          const double rounded = stepRounded(raw, range.step);
                                          shown->setText(shownValue(range, rounded));
                                          update(rounded);
                                      }));
    slider->setStep(range.step);
    slider->setAccessibleName(title);
    slider->setFixedWidth(sliderWidth);
    return row({name, slider, shown}, 12);
}

// Gives the four facts in the order of their titles. sensitivitySection shows them first, and
// refreshState writes them again into the same labels.
std::vector<QString> GeneralTab::factValues() const {
    // The cooldown is in seconds, shown as the time window shows them.
    return {shownValue(setting::minDistance, store_.minDistance()),
            shownValue(setting::minSpeed, store_.minSpeed()),
            QString::number(ShakeEngine::reversalsForShake) + QStringLiteral(" / ") +
                shownValue(setting::timeWindow, store_.timeWindow()),
            shownValue(setting::timeWindow, ShakeEngine::cooldown)};
}

// Asks for a rebuild whether or not the change worked. After a failure the new view shows the
// message and a switch set from the login item's status, not from where the user put it; after a
// success an earlier message goes.
void GeneralTab::changeLaunchAtLogin(bool on) {
    if (std::optional<PlatformError> failure = store_.setLaunchAtLogin(on)) {
        loginError_ = QStringLiteral("Start ved login kunne ikke ændres: ") +
                      fromUtf8(failure->localizedDescription);
    } else {
        loginError_ = std::nullopt;
    }
    emit rebuildRequested();
}

void GeneralTab::changeSensitivity(int preset) {
    // With three presets, 0 to 2 would pass; a negative number, as for no segment, changes
    // nothing.
    if (preset < 0 || preset >= static_cast<int>(setting::presets.size())) {
        return;
    }
    const setting::Preset& chosen = setting::presets[static_cast<std::size_t>(preset)];
    store_.setSensitivity(preset);
    // A preset covers distance and speed; the time window stays as the user set it.
    store_.setMinDistance(chosen.minDistance);
    store_.setMinSpeed(chosen.minSpeed);
    // The sliders and the selected segment take their values when they are built; refreshState
    // does not reach them.
    emit rebuildRequested();
}

// Unlike a change of preset, this sets the time window as well. The preset number and the values
// behind it have separate defaults, so both are written.
void GeneralTab::resetSensitivity() {
    store_.setSensitivity(setting::sensitivity.defaultValue);
    store_.setMinDistance(setting::minDistance.defaultValue);
    store_.setMinSpeed(setting::minSpeed.defaultValue);
    store_.setTimeWindow(setting::timeWindow.defaultValue);
    emit rebuildRequested();
}

// Brings existing controls in line with the store and the login item without a rebuild. The
// pointers are tested because the tab may not have been built yet. Sliders, preset segments and
// the colour well are not touched.
void GeneralTab::refreshState() {
    if (enabledSwitch_) {
        enabledSwitch_->setState(switchState(store_.enabled()));
    }
    if (loginSwitch_) {
        loginSwitch_->setState(switchState(loginItemOn(loginItem_.status())));
    }
    if (glowSwitch_) {
        glowSwitch_->setState(switchState(store_.glowEnabled()));
    }
    if (glowPreview_) {
        glowPreview_->setEnabled(store_.glowEnabled());
    }
    const std::vector<QString> values = factValues();
    // Both bounds count: before the first view there are four values but no labels, so nothing is
    // written.
    for (std::size_t i = 0; i < values.size() && i < sensitivityFacts_.size(); ++i) {
        if (sensitivityFacts_[i]) {
            sensitivityFacts_[i]->setText(values[i]);
        }
    }
}

void GeneralTab::setCheckingUpdates(bool checking) {
    // Stored even when there is no button, so that updatesSection gives a button built during a
    // check the right title and leaves it disabled.
    checkingUpdates_ = checking;
    if (updateButton_) {
        updateButton_->setText(updateButtonTitle(checking));
        updateButton_->setEnabled(!checking);
    }
}

// Keeps the message for the next call of view, which adds it below the groups; none removes it. No
// rebuild is asked for here.
void GeneralTab::setLoginError(std::optional<QString> error) {
    loginError_ = std::move(error);
}

} // namespace kvip
