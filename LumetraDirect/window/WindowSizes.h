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

// A window less tall than this many lines of text is short (a small screen, a scale factor of
// 2): its toolbar and the detail block fold away and the header tightens, so that the rows keep
// most of the height.
inline constexpr int shortWindowLines = 34;
// Below this many lines (a window of 1280 × 800, the first size on most screens) the header
// is one line, name and size side by side, and the detail block is kept to its statistics: the
// rows still have three fifths of the height.
inline constexpr int roomyWindowLines = 60;

} // namespace lumetra::app
