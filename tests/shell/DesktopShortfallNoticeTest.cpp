// What the program says when the desktop withholds what shakes need: one set of texts for each
// shortfall, and the message over the settings window.

#include "shell/DesktopShortfallNotice.hpp"

#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace kvip {
namespace {

// This path differs from the installed /usr/bin/kvip-ai, so the grant test below can tell the
// running copy's path from the fixed one it also expects.
const QString program = QStringLiteral("/home/someone/kvip/build/dev/app/kvip-ai");

TEST(DesktopShortfallNotice, EachShortfallHasItsOwnTextsAndNoneHasNone) {
    EXPECT_FALSE(desktopShortfallTexts(DesktopShortfall::none, program).has_value());
    // The list is kept by hand: a new shortfall is checked only once it is added here.
    const DesktopShortfall shortfalls[] = {DesktopShortfall::gnomeExtensionMissing,
                                           DesktopShortfall::kwinInterfacesNotGranted,
                                           DesktopShortfall::desktopUnsupported};
    // Titles seen so far. The third shortfall, for example, is compared with the first two.
    QStringList titles;
    for (const DesktopShortfall shortfall : shortfalls) {
        const auto texts = desktopShortfallTexts(shortfall, program);
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(texts.has_value()) << int(shortfall);
        for (const QString& text : {texts->title, texts->text, texts->informativeText})
            EXPECT_FALSE(text.isEmpty()) << int(shortfall);
        // One line each: the log takes it as one entry, and a glance at the title tells.
        for (const QString& line : {texts->title, texts->text, texts->logLine})
            EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
        EXPECT_TRUE(texts->logLine.startsWith(QStringLiteral("Kvip AI: ")))
            << texts->logLine.toStdString();
        EXPECT_FALSE(titles.contains(texts->title)) << texts->title.toStdString();
        titles << texts->title;
    }
}

// KWin grants the interfaces to a binary by its path: the copy is told its own, and what to list.
TEST(DesktopShortfallNotice, TheMissingGrantNamesThisCopyAndTheInterfaces) {
    const auto texts = desktopShortfallTexts(DesktopShortfall::kwinInterfacesNotGranted, program);
    ASSERT_TRUE(texts.has_value());
    // Compared as one string, so the order of the two names and the bare comma between them both
    // matter.
    const QString interfaces =
        QStringLiteral("org_kde_kwin_keystate,org_kde_plasma_window_management");
    // The path has to follow the equals sign directly; a quote or a space between them would fail
    // here.
    EXPECT_TRUE(texts->informativeText.contains(QStringLiteral("Exec=") + program))
        << texts->informativeText.toStdString();
    EXPECT_TRUE(
        texts->informativeText.contains(QStringLiteral("X-KDE-Wayland-Interfaces=") + interfaces))
        << texts->informativeText.toStdString();
    // The log line has to be enough by itself, without the message's longer text: it carries both
    // the path and the interfaces.
    EXPECT_TRUE(texts->logLine.contains(program)) << texts->logLine.toStdString();
    EXPECT_TRUE(texts->logLine.contains(interfaces)) << texts->logLine.toStdString();
    EXPECT_TRUE(texts->text.contains(QStringLiteral("/usr/bin/kvip-ai")))
        << texts->text.toStdString();
}

// Follows one notice through its life: found by its object name, compared with the texts it was
// given, closed, and then gone from the window's children rather than merely hidden.
TEST(DesktopShortfallNotice, OpensOverTheWindowAndGoesWhenClosed) {
    QWidget window;
    window.show();
    const auto texts = desktopShortfallTexts(DesktopShortfall::desktopUnsupported, program);
    ASSERT_TRUE(texts.has_value());
    showDesktopShortfallNotice(&window, *texts);
    // Searched for without serving the event loop first, so the call must create the notice as the
    // window's child and return without waiting for an answer.
    auto* notice = window.findChild<QMessageBox*>(QStringLiteral("desktopShortfallNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(testing::waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->windowTitle(), texts->title);
    EXPECT_EQ(notice->text(), texts->text);
    EXPECT_EQ(notice->informativeText(), texts->informativeText);
    EXPECT_TRUE(notice->windowModality() == Qt::WindowModal)
        << "over the settings window, not the whole program";
    notice->close();
    // The notice is looked up afresh each time, since the old pointer may dangle once it is
    // closed. Deferred deletions are sent explicitly because processEvents alone can leave them
    // pending.
    EXPECT_TRUE(testing::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<QMessageBox*>(QStringLiteral("desktopShortfallNotice")) == nullptr;
    }));
}

} // namespace
} // namespace kvip
