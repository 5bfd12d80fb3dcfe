#pragma once

#include <QColor>
#include <QPalette>

namespace lumetra::app {

// Orange that stays readable on a light and on a dark base.
inline QColor missingColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(255, 159, 10)
                                                           : QColor(201, 100, 0);
}

// A mistake said beside the field it is in: red that stays readable on a light and a dark base.
inline QColor mistakeColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(255, 105, 97)
                                                           : QColor(192, 28, 40);
}

// A cell that differs from another file's: amber that the text stays readable on, light or dark.
inline QColor markedCellColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(120, 85, 20)
                                                           : QColor(255, 224, 150);
}

// The row numbers, quieter than the data.
inline QColor rowNumberColor(const QPalette& palette = QPalette()) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.45f);
    return color;
}

} // namespace lumetra::app
