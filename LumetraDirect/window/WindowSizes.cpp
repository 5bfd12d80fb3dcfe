#include "LumetraDirect/window/WindowSizes.h"

namespace lumetra::app {

WindowSizes windowSizesFor(QSize room) {
    const QSize first(1280, 800);
    const QSize minimum(900, 550);
    if (!room.isValid() || room.isEmpty()) {
        return {first, minimum};
    }
    // A tenth of the room is left for the window manager's frame and title bar, which the
    // available geometry does not count, so that the whole window is on the screen.
    const QSize fits(room.width() * 9 / 10, room.height() * 9 / 10);
    return {first.boundedTo(fits), minimum.boundedTo(fits)};
}

} // namespace lumetra::app
