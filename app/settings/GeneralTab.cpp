// The General tab: listening, launch at login, the glow, the sensitivity with its presets,
// facts and fine tuning, and the update check.

#include "controls/CallbackButton.hpp"
#include "controls/CallbackColorWell.hpp"
#include "controls/CallbackSlider.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "kvip/core/ShakeEngine.hpp"
#include "settings/RowsAndColumns.hpp"
#include "settings/SegmentedControl.hpp"
#include "settings/SettingsController.hpp"
#include "settings/SettingsFormat.hpp"
#include "updates/UpdateController.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace kvip {

namespace {

constexpr int rowWidth = 564;
constexpr int sectionWidth = 592;

bool loginItemOn(LoginItemStatus status) {
    return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

QString updateButtonTitle(bool checking) {
    return checking ? QStringLiteral("Søger…") : QStringLiteral("Søg efter opdateringer…");
}

QFont monospaced(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

QLabel* withWidth(QLabel* view, int width) {
    view->setFixedWidth(width);
    return view;
}

} // namespace

QWidget* SettingsController::toggleRow(const QString& title, const QString& hint,
                                       QWidget* control) {
    QWidget* text = column({label(title, 13, QFont::DemiBold, TextColor::label),
                            label(hint, 12, QFont::Normal, TextColor::secondaryLabel)},
                           3, ColumnAlignment::fill);
    QWidget* line = row({text, control}, 8);
    fillRoom(line, text);
    line->setFixedWidth(rowWidth);
    return line;
}

QWidget* SettingsController::tuningRow(const QString& title, const setting::Ranged<double>& range,
                                       double value, std::function<QString(double)> format,
                                       std::function<void(double)> update) {
    const double step = range.step;
    QLabel* name = withWidth(label(title, 12, QFont::Normal, TextColor::label), 100);
    QPointer<QLabel> shown =
        withWidth(label(format(value), 12, QFont::Normal, TextColor::secondaryLabel), 100);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The knob keeps its own position; the text and the store get the value on the step grid.
    auto* slider = new CallbackSlider(range.minimum, range.maximum, value,
                                      [shown, step, format, update](double raw) {
                                          const double rounded = stepRounded(raw, step);
                                          if (shown) {
                                              shown->setText(format(rounded));
                                          }
                                          update(rounded);
                                      });
    slider->setAccessibleName(title);
    slider->setFixedWidth(340);
    return row({name, slider, shown}, 12);
}

std::vector<QString> SettingsController::factValues() const {
    return {wholePoints(store_.minDistance()),
            withDecimalComma("%.1f", store_.minSpeed()) + QStringLiteral(" pt/ms"),
            QStringLiteral("3 / ") + withDecimalComma("%.1f", store_.timeWindow()) +
                QStringLiteral(" s"),
            QStringLiteral("1,0 s")};
}

QWidget* SettingsController::generalView() {
    QPointer<SettingsController> self(this);
    const LoginItemStatus loginStatus = services_.loginItem->status();

    enabledSwitch_ = new CallbackSwitch(store_.enabled(), [self](bool on) {
        if (self) {
            self->store_.setEnabled(on);
        }
    });
    enabledSwitch_->setAccessibleName(QStringLiteral("Aktiv"));
    loginSwitch_ = new CallbackSwitch(loginItemOn(loginStatus), [self](bool on) {
        if (self) {
            self->changeLaunchAtLogin(on);
        }
    });
    loginSwitch_->setAccessibleName(QStringLiteral("Start ved login"));
    glowSwitch_ = new CallbackSwitch(store_.glowEnabled(), [self](bool on) {
        if (self) {
            self->store_.setGlowEnabled(on);
        }
    });
    glowSwitch_->setAccessibleName(QStringLiteral("Glow omkring markøren"));
    glowPreview_ = new CallbackButton(QStringLiteral("Prøv animation"), [self] {
        if (self && self->previewGlow) {
            self->previewGlow();
        }
    });
    glowPreview_->setEnabled(store_.glowEnabled());
    auto* colorWell = new CallbackColorWell(store_.glowColor(), [self](const QColor& color) {
        if (self) {
            self->store_.setGlowColor(color);
        }
    });
    colorWell->setAccessibleName(QStringLiteral("Glow-farve"));
    colorWell->setToolTip(QStringLiteral("Vælg glow-farve. Standard: korbell-orange."));
    QWidget* glowControls = row({colorWell, glowPreview_, glowSwitch_}, 8);

    QWidget* basics =
        column({toggleRow(QStringLiteral("Aktiv"), QStringLiteral("Lyt efter shake-bevægelser"),
                          enabledSwitch_),
                separator(),
                toggleRow(QStringLiteral("Start ved login"),
                          QStringLiteral("Starter skjult i menulinjen"), loginSwitch_),
                separator(),
                toggleRow(QStringLiteral("Glow omkring markøren"),
                          QStringLiteral("Vælg farve. Lyset følger musen, mens du kviper."),
                          glowControls)},
               12);

    QStringList presetLabels;
    for (std::string_view preset : ShakeParameters::presetLabels) {
        presetLabels << fromUtf8(preset);
    }
    auto* sensitivity = new SegmentedControl(presetLabels, 78, [self](int preset) {
        if (self) {
            self->changeSensitivity(preset);
        }
    });
    sensitivity->setSelectedSegment(static_cast<int>(store_.sensitivity()));
    sensitivity->setAccessibleName(QStringLiteral("Følsomhed"));

    static const char* const factTitles[] = {"Min. distance", "Min. hastighed", "Vendinger",
                                             "Cooldown"};
    QWidget* facts = row({}, 8);
    const std::vector<QString> values = factValues();
    for (std::size_t i = 0; i < values.size(); ++i) {
        QLabel* value = label(values[i], 12, QFont::DemiBold, TextColor::label);
        value->setFont(monospaced(12, QFont::DemiBold));
        sensitivityFacts_.emplace_back(value);
        QLabel* title =
            label(QString::fromUtf8(factTitles[i]), 11, QFont::Normal, TextColor::secondaryLabel);
        append(facts, group(column({title, value}, 4), 135));
    }

    QLabel* explanation =
        label(QStringLiteral("Større afstand og højere tempo kræver et tydeligere kvip. Et "
                             "længere tidsvindue giver mere tid til tre vendinger."),
              11, QFont::Normal, TextColor::secondaryLabel);
    explanation->setFixedWidth(rowWidth);

    auto* reset = new CallbackButton(QStringLiteral("Nulstil følsomhed"), [self] {
        if (self) {
            self->resetSensitivity();
        }
    });
    QWidget* header =
        row({label(QStringLiteral("Følsomhed"), 13, QFont::DemiBold, TextColor::label),
             new FlexibleSpace, sensitivity},
            8);
    header->setFixedWidth(rowWidth);

    const auto speedText = [](double value) { return withDecimalComma("%.1f pt/ms", value); };
    const auto secondsText = [](double value) { return withDecimalComma("%.1f s", value); };
    QWidget* distanceRow = tuningRow(QStringLiteral("Afstand"), setting::minDistance,
                                     store_.minDistance(), wholePoints, [self](double value) {
                                         if (self) {
                                             self->store_.setMinDistance(value);
                                         }
                                     });
    QWidget* speedRow = tuningRow(QStringLiteral("Tempo"), setting::minSpeed, store_.minSpeed(),
                                  speedText, [self](double value) {
                                      if (self) {
                                          self->store_.setMinSpeed(value);
                                      }
                                  });
    QWidget* windowRow = tuningRow(QStringLiteral("Tidsvindue"), setting::timeWindow,
                                   store_.timeWindow(), secondsText, [self](double value) {
                                       if (self) {
                                           self->store_.setTimeWindow(value);
                                       }
                                   });
    QLabel* minimum = label(QStringLiteral("Kvip mindst 0,5 s — appen åbner straks."), 11,
                            QFont::Normal, TextColor::secondaryLabel);
    minimum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QWidget* resetRow = row({reset, minimum}, 12);
    fillRoom(resetRow, minimum);
    resetRow->setFixedWidth(rowWidth);

    QWidget* sensitivitySection = column(
        {header, facts, separator(), distanceRow, speedRow, windowRow, explanation, resetRow}, 12);

    updateButton_ = new CallbackButton(updateButtonTitle(checkingUpdates_), [self] {
        if (self && self->checkUpdates) {
            self->checkUpdates();
        }
    });
    updateButton_->setEnabled(!checkingUpdates_);
    QWidget* updates = toggleRow(
        QStringLiteral("Kvip AI ") + UpdateController::version(),
        QStringLiteral("Kontrollerer den nyeste version på ") + UpdateServer{}.host, updateButton_);

    QWidget* tab = column({group(basics, sectionWidth), group(sensitivitySection, sectionWidth),
                           group(updates, sectionWidth)},
                          14);

    if (loginStatus == LoginItemStatus::requiresApproval) {
        append(tab,
               label(QStringLiteral("Godkend Kvip AI under Login-emner for at starte automatisk."),
                     11, QFont::Normal, TextColor::secondaryLabel));
        append(tab, new CallbackButton(QStringLiteral("Åbn Login-emner…"), [self] {
                   // The desktop's start-at-login entries live in the XDG autostart folder.
                   if (self) {
                       const QString folder =
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart");
                       self->services_.workspace->openURL(
                           QUrl::fromLocalFile(folder).toString().toStdString());
                   }
               }));
    }
    if (loginError_) {
        append(tab, label(*loginError_, 11, QFont::Normal, TextColor::systemRed));
    }
    return tab;
}

void SettingsController::changeLaunchAtLogin(bool on) {
    if (std::optional<PlatformError> failure = store_.setLaunchAtLogin(on)) {
        loginError_ = QStringLiteral("Start ved login kunne ikke ændres: ") +
                      fromUtf8(failure->localizedDescription);
    } else {
        loginError_ = std::nullopt;
    }
    render();
}

void SettingsController::changeSensitivity(int preset) {
    if (preset < 0 || preset >= static_cast<int>(ShakeParameters::presets.size())) {
        return;
    }
    const ShakeParameters& parameters = ShakeParameters::presets[static_cast<std::size_t>(preset)];
    store_.setSensitivity(preset);
    store_.setMinDistance(parameters.minDistance);
    store_.setMinSpeed(parameters.minSpeed);
    render();
}

void SettingsController::resetSensitivity() {
    store_.setSensitivity(setting::sensitivity.defaultValue);
    store_.setMinDistance(setting::minDistance.defaultValue);
    store_.setMinSpeed(setting::minSpeed.defaultValue);
    store_.setTimeWindow(setting::timeWindow.defaultValue);
    render();
}

void SettingsController::refreshState() {
    if (enabledSwitch_) {
        enabledSwitch_->setState(store_.enabled() ? CallbackSwitch::State::on
                                                  : CallbackSwitch::State::off);
    }
    if (loginSwitch_) {
        loginSwitch_->setState(loginItemOn(services_.loginItem->status())
                                   ? CallbackSwitch::State::on
                                   : CallbackSwitch::State::off);
    }
    if (glowSwitch_) {
        glowSwitch_->setState(store_.glowEnabled() ? CallbackSwitch::State::on
                                                   : CallbackSwitch::State::off);
    }
    if (glowPreview_) {
        glowPreview_->setEnabled(store_.glowEnabled());
    }
    const std::vector<QString> values = factValues();
    for (std::size_t i = 0; i < values.size() && i < sensitivityFacts_.size(); ++i) {
        if (sensitivityFacts_[i]) {
            sensitivityFacts_[i]->setText(values[i]);
        }
    }
}

void SettingsController::setCheckingUpdates(bool checking) {
    checkingUpdates_ = checking;
    if (updateButton_) {
        updateButton_->setText(updateButtonTitle(checking));
        updateButton_->setEnabled(!checking);
    }
}

} // namespace kvip
