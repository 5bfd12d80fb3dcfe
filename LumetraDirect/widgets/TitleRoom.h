#pragma once

class QDialog;

namespace lumetra::app {

// The window manager draws a dialog's title in the frame's title bar, beside its buttons, so a
// dialog sized to its contents alone can get its title cut to "Lu…tra". Widens the dialog until
// the title fits, judged in the dialog's font made bold, as title bars commonly draw it. Call it
// once the title is set.
void leaveRoomForTitle(QDialog& dialog);

} // namespace lumetra::app
