#include "LumetraDirect/window/WindowSizes.h"

namespace lumetra::app {

WindowSizes windowSizesFor(QSize room) {
    const QSize first(1280, 800);
    const QSize minimum(900, 550);
    if (!room.isValid() || room.isEmpty()) {
        return {first, minimum};
    }
    return {first.boundedTo(room), minimum.boundedTo(room)};
}

} // namespace lumetra::app
