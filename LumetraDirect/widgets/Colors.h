#pragma once

#include <QColor>
#include <QPalette>

namespace lumetra::app {

// Orange that stays readable on a light and on a dark base.
inline QColor missingColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(255, 159, 10)
                                                           : QColor(201, 100, 0);
}

// The row numbers, quieter than the data.
inline QColor rowNumberColor(const QPalette& palette = QPalette()) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.45f);
    return color;
}

} // namespace lumetra::app
