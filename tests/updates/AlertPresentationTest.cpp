/*
 * Checks that presentAlertModally shows an alert as an application-modal message box and returns
 * the index of the pressed button. The call blocks in the box's event loop, so a ModalBoxWatcher
 * set up beforehand polls with a timer from inside that loop. It records what the box shows, then
 * clicks the button that ends the call.
 */
#include "updates/UpdateAlert.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvip {
namespace {

// Presses `button` on the first modal message box that shows up and reports what it showed.
struct ModalBoxWatcher {
    QString button;
    QString text;
    QString informativeText;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer poll;

    explicit ModalBoxWatcher(QString pressing) : button(std::move(pressing)) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            // Without the stop, a further tick would append the button texts again and break the
            // expected count of two.
            poll.stop();
            text = box->text();
            informativeText = box->informativeText();
            modality = box->windowModality();
            for (auto* shown : box->buttons()) {
                buttons.append(shown->text());
            }
            // Clicking comes after all the copying, since a click can close the box.
            for (auto* shown : box->buttons()) {
                if (shown->text() == button) {
                    shown->click();
                }
            }
        });
        poll.start(10);
    }
};

TEST(AlertPresentation, ShowsAnApplicationModalBoxAndReportsTheButtonPressed) {
    const UpdateAlert alert{QStringLiteral("Kvip AI 2.0.0 er klar"),
                            QStringLiteral("Noter"),
                            {QStringLiteral("Åbn downloadsiden"), QStringLiteral("Senere")}};
    // A fresh watcher per round starts with empty records.
    for (int index : {0, 1}) {
        ModalBoxWatcher watcher(alert.buttons[index]);
        EXPECT_EQ(presentAlertModally(alert), index);
        EXPECT_EQ(watcher.text, alert.text);
        EXPECT_EQ(watcher.informativeText, alert.informativeText);
        EXPECT_EQ(watcher.modality, Qt::ApplicationModal);
        EXPECT_EQ(watcher.buttons.size(), 2);
        EXPECT_TRUE(watcher.buttons.contains(alert.buttons[0]));
        EXPECT_TRUE(watcher.buttons.contains(alert.buttons[1]));
    }
}

} // namespace
} // namespace kvip
