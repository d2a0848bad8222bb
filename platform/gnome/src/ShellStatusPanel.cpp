/*
 * Keeps the latest icon and menu, sends each as it is set, and passes the id of an activated row
 * to onActivated. What is set while the extension is away is not lost, since the stored copy goes
 * out at the next appeared.
 */
#include "ShellStatusPanel.hpp"

#include "PngBytes.hpp"
#include "kvip/gnome/StatusMenuJson.hpp"

namespace kvip::gnome {

ShellStatusPanel::ShellStatusPanel(ShellConnection& shell) : shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] {
        sendIcon();
        sendMenu();
    });
    QObject::connect(&shell_, &ShellConnection::statusMenuActivated, &context_,
                     [this](const QString& id) {
                         if (onActivated)
                             onActivated(id.toStdString());
                     });
}

void ShellStatusPanel::setIcon(const QImage& image) {
    png_ = pngBytes(image);
    sendIcon();
}

void ShellStatusPanel::setMenu(const std::vector<StatusPanelRow>& rows) {
    const QString menu = statusMenuJson(rows);
    // The JSON text is compared, so rows that give the same text send nothing, even if the caller
    // built them anew.
    if (menu == menu_)
        return;
    menu_ = menu;
    sendMenu();
}

void ShellStatusPanel::sendIcon() {
    if (!png_.isEmpty())
        shell_.send(QStringLiteral("SetStatusIcon"), {png_});
}

void ShellStatusPanel::sendMenu() {
    if (!menu_.isEmpty())
        shell_.send(QStringLiteral("SetStatusMenu"), {menu_});
}

} // namespace kvip::gnome
