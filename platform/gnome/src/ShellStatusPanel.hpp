#pragma once

#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/platform/StatusPanel.hpp"

#include <QByteArray>

namespace kvip::gnome {

// The status item as the extension's panel button. Icon and menu are sent again whenever the
// extension comes back, so the button reappears with them.
class ShellStatusPanel : public StatusPanel {
public:
    explicit ShellStatusPanel(ShellConnection& shell);
    void setIcon(const QImage& image) override;
    void setMenu(const std::vector<StatusPanelRow>& rows) override;

private:
    void sendIcon();
    void sendMenu();

    ShellConnection& shell_;
    QByteArray png_;
    QString menu_; // empty until the first menu
    QObject context_;
};

} // namespace kvip::gnome
