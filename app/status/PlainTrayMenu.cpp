#include "status/PlainTrayMenu.hpp"

#include <QMenu>

namespace kvip {

// Action rows stay enabled although choosing one does nothing, so that their icons keep their
// colours; they are not dimmed while the detector is off.
void PlainTrayMenu::addActionRow(const StatusRow& row, const StatusMenuModel& model,
                                 QAction* before) {
    menu().insertAction(
        before, new QAction(model.icons[row.action], QString::fromStdString(row.text), &menu()));
}

void PlainTrayMenu::changeActionRow(QAction* drawn, QAction*, const StatusRow& row,
                                    const StatusMenuModel& model) {
    drawn->setIcon(model.icons[row.action]);
    drawn->setText(QString::fromStdString(row.text));
}

} // namespace kvip
