#include "LumetraDirect/widgets/TitleRoom.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace lumetra::app {

void leaveRoomForTitle(QDialog& dialog) {
    QFont font = dialog.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The frame's icon, its close, maximise and minimise buttons, and the margins between them
    // take about six lines' height; the title is a little larger than the text in many themes.
    const int titleBar = 6 * metrics.height();
    const int needed = metrics.horizontalAdvance(dialog.windowTitle()) * 5 / 4 + titleBar;
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        // A message box sizes itself as it shows and ignores a minimum width; a spacer across its
        // grid holds it open.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
            grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        return;
    }
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), needed));
}

} // namespace lumetra::app
