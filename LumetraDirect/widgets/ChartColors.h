#pragma once

#include <QColor>
#include <QPalette>

namespace lumetra::app {

// A chart's bars: the valid values in a blue that reads on a light and a dark base, the missing
// codes muted (grey for system-missing, a pale orange for user-missing), never mixed.
inline QColor validBarColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(110, 160, 230)
                                                           : QColor(74, 120, 181);
}
inline QColor systemMissingBarColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(120, 120, 120)
                                                           : QColor(169, 169, 169);
}
inline QColor userMissingBarColor(const QPalette& palette = QPalette()) {
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(176, 126, 66)
                                                           : QColor(217, 166, 107);
}

} // namespace lumetra::app
