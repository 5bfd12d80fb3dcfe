#pragma once

#include <QSize>

namespace lumetra::app {

// A window's first size and its minimum: 1280 × 800 and 900 × 550, each bounded by nine tenths
// of the room the screen has (its available geometry, in the device-independent pixels of its
// scale factor), the rest left for the window's frame.
struct WindowSizes {
    QSize first;
    QSize minimum;
};

WindowSizes windowSizesFor(QSize room);

} // namespace lumetra::app
