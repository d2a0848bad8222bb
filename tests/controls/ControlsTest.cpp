/*
 * Tests the small Qt controls and layout helpers on real widgets. Most controls are given a lambda
 * that records what they report; the tests then act as a user or set values from code, and compare
 * the records, since a change from code should report nothing. Sizes are read after the event loop
 * has run where a layout has to settle first. Looks are checked on grabbed images and single
 * pixels.
 */
#include "controls/CallbackButton.hpp"
#include "controls/CallbackColorWell.hpp"
#include "controls/CallbackPopup.hpp"
#include "controls/CallbackSlider.hpp"
#include "controls/CallbackSwitch.hpp"
#include "controls/DashedAppIcon.hpp"
#include "controls/Group.hpp"
#include "controls/Label.hpp"
#include "controls/LetterField.hpp"
#include "controls/Scrolling.hpp"
#include "kvip/testsupport/QtPrinters.hpp"

#include <QAccessible>
#include <QColorDialog>
#include <QImage>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace kvip;

namespace {

// Everything the field reported, and how often its text changed in all.
struct LetterProbe {
    std::unique_ptr<LetterField> field;
    QStringList reports;
    int textChanges = 0;

    // Both lambdas hold this, so a probe has to stay where it was built. The initial text is set
    // before the signal is connected and so is not counted in textChanges.
    explicit LetterProbe(const QString& initial = {}) {
        field = std::make_unique<LetterField>(initial, [this](QString text) { reports << text; });
        QObject::connect(field.get(), &QLineEdit::textChanged, [this] { ++textChanges; });
        field->show();
        field->setFocus();
    }
    // Text as a keyboard or a paste delivers it: one key event carrying all of it.
    void type(const QString& text) {
        // The key code is unknown on purpose: the field has only the text to go by.
        QTest::sendKeyEvent(QTest::Click, field.get(), Qt::Key_unknown, text, Qt::NoModifier);
    }
};

// Draws the widget anew at each call, so a colour read after a palette change is the new one.
QColor pixel(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

} // namespace

// The first letter from A to Z is kept, in upper case: "ab" gives A, "5x" skips the digit, and
// "É1z" skips two characters. ß gives S, as its upper case is SS. Other accented or Danish letters
// give an empty field.
TEST(LetterFieldTest, AppliesTheLetterRuleToEveryEdit) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"q", "Q"}, {"ab", "A"}, {"5x", "X"}, {"5", ""},    {"é", ""},
        {" ", ""},  {"ß", "S"},  {"Ø", ""},   {"É1z", "Z"},
    };
    for (const Case& c : cases) {
        // A new field for each case, as a letter left from the last one would win over the new
        // text.
        LetterProbe probe;
        probe.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(probe.field->text(), QString::fromUtf8(c.shown)) << c.typed;
        // One report for each edit, also when nothing is left of it: "5" reports an empty string
        // once.
        EXPECT_EQ(probe.reports, QStringList{QString::fromUtf8(c.shown)}) << c.typed;
        EXPECT_EQ(probe.field->cursorPosition(), probe.field->text().size()) << c.typed;
    }
}

TEST(LetterFieldTest, FirstLetterWinsAndDeletingReportsEmpty) {
    LetterProbe probe(QStringLiteral("A"));
    // Puts the cursor after the A, so that typing gives "Ab", which is cut back to "A". That edit
    // is reported too, although the text ends as it began.
    probe.field->end(false);
    probe.type(QStringLiteral("b"));
    EXPECT_EQ(probe.field->text(), "A");
    QTest::keyClick(probe.field.get(), Qt::Key_Backspace);
    EXPECT_EQ(probe.field->text(), "");
    EXPECT_EQ(probe.reports, (QStringList{"A", ""}));
}

// The reports are the same for "K" and "k"; only the number of text changes shows whether the
// field wrote its text back.
TEST(LetterFieldTest, CorrectTextIsNotWrittenBackButStillReported) {
    LetterProbe upper;
    upper.type(QStringLiteral("K"));
    EXPECT_EQ(upper.textChanges, 1); // the keystroke only
    EXPECT_EQ(upper.reports, QStringList{"K"});

    LetterProbe lower;
    lower.type(QStringLiteral("k"));
    EXPECT_EQ(lower.textChanges, 2); // the keystroke, then the correction
    EXPECT_EQ(lower.reports, QStringList{"K"});
}

TEST(LetterFieldTest, IsSetUpAsAOneLetterField) {
    LetterProbe probe(QStringLiteral("M"));
    EXPECT_EQ(probe.field->text(), "M");
    EXPECT_TRUE(probe.reports.isEmpty()); // text from code is not an edit
    EXPECT_EQ(probe.field->placeholderText(), "–");
    EXPECT_EQ(probe.field->toolTip(), "Valgfrit bogstav (A–Z)");
    EXPECT_EQ(probe.field->accessibleName(), "Valgfrit bogstav");
    EXPECT_EQ(probe.field->width(), 32);
    EXPECT_EQ(probe.field->font().pixelSize(), 12);
    // The mask leaves out the vertical flags, which are not tested here.
    EXPECT_EQ(probe.field->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// invoke() reports the present state without changing it, and setState() reports nothing, so three
// calls give three reports. Mixed counts as not on.
TEST(CallbackSwitchTest, ReportsOnOnlyForTheOnState) {
    std::vector<bool> reports;
    CallbackSwitch control(true, [&](bool on) { reports.push_back(on); });
    control.invoke();
    control.setState(CallbackSwitch::State::mixed);
    EXPECT_FALSE(control.isChecked());
    control.invoke();
    control.setState(CallbackSwitch::State::off);
    control.invoke();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, false}));
}

// A click on the mixed state leads to on, not off. Setting that state from code adds no report, so
// three clicks give three.
TEST(CallbackSwitchTest, ClicksToggleAndReportTheNewState) {
    std::vector<bool> reports;
    CallbackSwitch control(false, [&](bool on) { reports.push_back(on); });
    control.click();
    EXPECT_EQ(control.state(), CallbackSwitch::State::on);
    control.click();
    EXPECT_EQ(control.state(), CallbackSwitch::State::off);
    control.setState(CallbackSwitch::State::mixed);
    control.click();
    EXPECT_EQ(control.state(), CallbackSwitch::State::on);
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
}

TEST(CallbackSwitchTest, LooksDifferentOnAndOff) {
    CallbackSwitch control(false, {});
    // Gives the control its natural size before the first grab; the three images then have the
    // same size and differ only in what is drawn.
    control.resize(control.sizeHint());
    const QImage off = control.grab().toImage();
    control.setState(CallbackSwitch::State::on);
    const QImage on = control.grab().toImage();
    control.setState(CallbackSwitch::State::mixed);
    const QImage mixed = control.grab().toImage();
    EXPECT_NE(off, on);
    EXPECT_NE(off, mixed);
    EXPECT_NE(on, mixed);
}

// QSlider holds whole-number positions, so a value worked out again from one could differ in its
// last bits. That is why the test compares with EXPECT_EQ and not with a tolerance.
TEST(CallbackSliderTest, ReportsTheValueItIsMovedToExactly) {
    struct Case {
        double minimum, maximum, start, movedTo;
    };
    // The General tab's tuning rows round these to their step, which only works when the
    // slider reports exactly these numbers.
    const Case cases[] = {
        {40, 260, 100, 101.7}, {40, 260, 100, 102.5}, {0.3, 2.5, 1.2, 0.84},
        {0.3, 2.5, 1.2, 1.15}, {0.5, 2.0, 1.2, 2.0},
    };
    for (const Case& c : cases) {
        std::vector<double> reports;
        CallbackSlider slider(c.minimum, c.maximum, c.start,
                              [&](double v) { reports.push_back(v); });
        slider.setDoubleValueAsUser(c.movedTo);
        ASSERT_EQ(reports.size(), 1u) << c.movedTo;
        EXPECT_EQ(reports[0], c.movedTo);
        EXPECT_EQ(slider.doubleValue(), c.movedTo);
    }
    // Shows why exact values matter to the rounding. 102.5 / 5 is 20.5, which rounds up to 21 and
    // gives 105. 1.15 / 0.1 comes out just below 11.5 in floating point, so it rounds down to 11
    // and gives 1.1.
    EXPECT_EQ(5 * std::round(102.5 / 5), 105);
    EXPECT_EQ(0.1 * std::round(1.15 / 0.1), 1.1);
}

TEST(CallbackSliderTest, KeepsStartValueAndRangeAndReportsKeyboardMoves) {
    std::vector<double> reports;
    CallbackSlider slider(0.3, 2.5, 1.2, [&](double v) { reports.push_back(v); });
    EXPECT_EQ(slider.doubleValue(), 1.2);
    EXPECT_TRUE(reports.empty());
    // 9 lies above the range, so the slider stops at 2.5 and reports that, not the 9.
    slider.setDoubleValueAsUser(9);
    EXPECT_EQ(slider.doubleValue(), 2.5);
    slider.slider()->setSliderPosition(slider.slider()->minimum());
    EXPECT_EQ(reports, (std::vector<double>{2.5, 0.3}));
    slider.show();
    QTest::keyClick(slider.slider(), Qt::Key_Right);
    // One key press moves the slider by 0.001. This value is calculated from the position, so a
    // small rounding difference is allowed.
    EXPECT_DOUBLE_EQ(reports.back(), 0.301);
}

TEST(CallbackControlsTest, ButtonPopupAndColorWellReportThroughTheirCallbacks) {
    int presses = 0;
    CallbackButton button(QStringLiteral("Vis"), [&] { ++presses; });
    button.click();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(button.text(), "Vis");
    EXPECT_EQ(button.font().pixelSize(), 13);

    std::vector<QString> chosen;
    CallbackPopup popup([&](CallbackPopup& p) { chosen.push_back(p.currentData().toString()); });
    popup.addItem(QStringLiteral("Ingen"), QString());
    popup.addItem(QStringLiteral("Claude"), QStringLiteral("com.anthropic.claude"));
    popup.setCurrentIndex(1); // from code: not the user's choice
    EXPECT_TRUE(chosen.empty());
    // Qt sends activated() when the user picks an item and not when code sets the index, so the
    // test sends it itself.
    emit popup.activated(1);
    EXPECT_EQ(chosen, std::vector<QString>{"com.anthropic.claude"});
    EXPECT_EQ(popup.font().pixelSize(), 12);

    std::vector<QColor> colors;
    CallbackColorWell well(Qt::red, [&](QColor c) { colors.push_back(c); });
    EXPECT_EQ(well.size(), QSize(40, 26));
    well.click();
    // The dialog opens as a child of the well without blocking click(), so the test can go on and
    // use it.
    auto* dialog = well.findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::red));
    dialog->setCurrentColor(Qt::blue); // picking in the dialog applies at once
    EXPECT_EQ(well.color(), QColor(Qt::blue));
    EXPECT_EQ(colors, std::vector<QColor>{QColor(Qt::blue)});
    dialog->close();
}

// The wanted height is held between 48 and the given maximum: 0 becomes 48, 300 becomes 236, and
// 100 stays.
TEST(LayoutTest, ScrollAreaHeightFollowsTheWantedHeightWithinItsBounds) {
    struct Case {
        int height, maxHeight, expected;
    };
    const Case cases[] = {{0, 236, 48}, {300, 236, 236}, {100, 236, 100}};
    for (const Case& c : cases) {
        // The area comes back without a parent, so the caller owns it.
        std::unique_ptr<QScrollArea> area(scrolling(new QWidget, 564, c.maxHeight, c.height));
        EXPECT_EQ(area->height(), c.expected) << c.height;
        EXPECT_EQ(area->width(), 564);
        EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

// Content 30 high in an area 200 high must be neither stretched nor centred, while its width fills
// the viewport.
TEST(LayoutTest, ScrollAreaKeepsShortContentAtTheTopAndFullWidth) {
    auto* content = new QWidget;
    content->setFixedHeight(30);
    std::unique_ptr<QScrollArea> area(scrolling(content, 400, 236, 200));
    area->show();
    // Lets the layout requests posted by show() run, so that the positions and sizes below are
    // final.
    QCoreApplication::processEvents();
    EXPECT_EQ(content->mapTo(area->widget(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(content->height(), 30);
    EXPECT_EQ(content->width(), area->viewport()->width());
}

// An inset of 14 on each side leaves 592 - 28 = 564 for the content and adds 28 to its height.
TEST(LayoutTest, GroupInsetsItsContentByFourteen) {
    auto* content = new QWidget;
    content->setMinimumHeight(40);
    std::unique_ptr<QWidget> box(group(content, 592));
    box->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->width(), 592);
    EXPECT_EQ(content->width(), 564);
    EXPECT_EQ(content->geometry().topLeft(), QPoint(14, 14));
    EXPECT_EQ(box->height(), content->height() + 28);
}

TEST(LayoutTest, GroupFollowsPaletteChanges) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* box = group(new QWidget, 200);
    layout->addWidget(box);
    QPalette light = window.palette();
    light.setColor(QPalette::Base, QColor(250, 250, 250));
    light.setColor(QPalette::Window, QColor(120, 120, 120));
    window.setPalette(light);
    window.show();
    QCoreApplication::processEvents();
    const QPoint middle(100, box->height() / 2);
    EXPECT_EQ(pixel(*box, middle), QColor(250, 250, 250));

    // A copy of the light palette, so the window colour stays at 120, which is what the corner
    // pixel is compared with.
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Mid, QColor(200, 200, 200));
    // Set while the window is showing: the box has to take its new colour from its parent without
    // being built again.
    window.setPalette(dark);
    EXPECT_EQ(pixel(*box, middle), QColor(30, 30, 30));
    EXPECT_EQ(pixel(*box, QPoint(0, 0)), QColor(120, 120, 120)); // outside the rounded corner
}

TEST(LabelTest, MakesWrappingLabelsWhoseRoleColourFollowsThePalette) {
    QWidget parent;
    QLabel* secondary =
        label(QStringLiteral("Slået fra"), 11, QFont::Normal, TextColor::secondaryLabel);
    // The label was made without a parent, so its colour has to be worked out anew when the
    // parent's palette changes. The expected result is the new white text colour at 0.55 opacity.
    secondary->setParent(&parent);
    EXPECT_TRUE(secondary->wordWrap());
    EXPECT_EQ(secondary->font().pixelSize(), 11);
    EXPECT_EQ(secondary->font().weight(), QFont::Normal);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, Qt::black);
    parent.setPalette(palette);
    QColor expected(Qt::white);
    expected.setAlphaF(0.55f);
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText), expected);

    // This role has a fixed colour, so no palette is set for it.
    std::unique_ptr<QLabel> red(
        label(QStringLiteral("Fejl"), 13, QFont::DemiBold, TextColor::systemRed));
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor::fromRgbF(0.85f, 0.23f, 0.18f));
    EXPECT_EQ(red->font().weight(), QFont::DemiBold);
}

TEST(DashedAppIconTest, IsADashedOutlineTintedLikeText) {
    // The application's palette is shared by all tests in the program, so it is kept here and put
    // back at the end.
    const QPalette original = QGuiApplication::palette();
    for (const QColor text : {QColor(Qt::black), QColor(Qt::white)}) {
        QPalette palette = original;
        palette.setColor(QPalette::WindowText, text);
        QGuiApplication::setPalette(palette);
        // The icon is made anew in each round, after the palette is set, so it should take up the
        // current text colour.
        const QImage image = dashedAppIcon().pixmap(32, 32).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(image.pixelColor(16, 16).alpha(), 0); // hollow
        // The left edge is dashed: along it some pixels are painted and some are not.
        int painted = 0, gaps = 0;
        QColor sample;
        // Twelve pixels in the middle part of the edge, away from the corners.
        for (int y = 10; y < 22; ++y) {
            const QColor c = image.pixelColor(3, y);
            // Faint pixels at the end of a dash count as gaps, so the sample is taken from a
            // clearly painted one.
            if (c.alpha() > 128) {
                ++painted;
                sample = c;
            } else {
                ++gaps;
            }
        }
        EXPECT_GT(painted, 0);
        EXPECT_GT(gaps, 0);
        // rgb() leaves out the opacity, so an edge pixel that is not fully opaque still matches.
        EXPECT_EQ(sample.rgb(), text.rgb());
    }
    QGuiApplication::setPalette(original);
}
