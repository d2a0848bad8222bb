/*
 * Checks that the settings window's texts can be drawn with the fonts at hand. A helper lays out a
 * text and reports characters that end up as glyph 0; the main test gathers labels, buttons,
 * pop-up rows, placeholders and tab titles from the three tabs, with the font of the widget that
 * holds them, and runs them through it.
 */
#include "SettingsTestSupport.hpp"
#include "settings/SegmentedControl.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>

namespace kvip::testing {
namespace {

// The glyphs that `text` gets in `font`, font fallback included: index 0 is the empty box.
QString missingGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString missing;
    // Font fallback splits a text into several runs, each with its own font, so the font named in
    // the message is the one that lacked the glyph.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        for (int i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == 0) {
                missing += QStringLiteral("'%1' (%2) ").arg(text).arg(run.rawFont().familyName());
            }
        }
    }
    return missing;
}

class GlyphCoverage : public SettingsTest {};

TEST_F(GlyphCoverage, ACharacterNoFontHasCountsAsMissing) {
    // Shows that the helper can fail: if it never reported anything, the test below would pass
    // without proving a thing. The code point is in a private use area, so fonts normally have no
    // glyph for it.
    EXPECT_NE(missingGlyphs(QStringLiteral("A\U0010FFFD"), QFont()), QString());
}

TEST_F(GlyphCoverage, EveryTextOfEveryTabRendersWithoutMissingGlyphs) {
    // One action without an application and one whose application is not installed, so that the
    // texts for both states are among those checked.
    store->setActions({ShakeAction{ShakeAction::Modifier::option, 46, std::nullopt},
                       ShakeAction{ShakeAction::Modifier::option, 46, "org.example.Gone"}});
    store->setIgnoredAppIDs({"org.example.Gone"});
    platform.keys.granted = false; // the notice too
    QString checked;
    for (int tab : {SettingsController::generalTab, SettingsController::actionsTab,
                    SettingsController::ignoredTab}) {
        settingsOnTab(tab);
        std::vector<std::pair<QString, QFont>> texts;
        for (QLabel* label : content()->findChildren<QLabel*>()) {
            texts.emplace_back(label->text(), label->font());
        }
        for (QAbstractButton* button : content()->findChildren<QAbstractButton*>()) {
            texts.emplace_back(button->text(), button->font());
        }
        for (CallbackPopup* popup : content()->findChildren<CallbackPopup*>()) {
            // An application pop-up lists its full offer only once opened, so its rows are read
            // after that.
            opened(popup);
            for (int i = 0; i < popup->count(); ++i) {
                texts.emplace_back(popup->itemText(i), popup->font());
            }
        }
        for (QLineEdit* field : content()->findChildren<QLineEdit*>()) {
            texts.emplace_back(field->placeholderText(), field->font());
        }
        for (QAbstractButton* segment :
             control<SegmentedControl>("settingsTabs")->findChildren<QAbstractButton*>()) {
            texts.emplace_back(segment->text(), segment->font());
        }
        for (const auto& [text, font] : texts) {
            EXPECT_EQ(missingGlyphs(text, font), QString());
            // Collected over all the tabs, since a character needed below may occur on just one of
            // them.
            checked += text;
        }
    }
    // The texts checked hold every character that needs a font beyond ASCII.
    for (QChar needed : QStringLiteral("æøåÅé⌥⌘⌃→−–…")) {
        EXPECT_TRUE(checked.contains(needed)) << QString(needed).toStdString();
    }
}

} // namespace
} // namespace kvip::testing
