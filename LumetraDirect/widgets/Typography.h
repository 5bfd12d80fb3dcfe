#pragma once

#include <QFont>

class QFrame;
class QWidget;

namespace lumetra::app {

// The few text sizes the window uses, relative to the desktop's own font so that they follow it.
inline constexpr double captionScale = 0.85;
inline constexpr double headlineScale = 1.1;
inline constexpr double statisticScale = 1.25;
inline constexpr double titleScale = 1.5;

QFont scaledFont(const QFont& base, double scale, QFont::Weight weight = QFont::Normal);

// A thin horizontal rule between parts of a column.
QFrame* horizontalDivider(QWidget* parent);

} // namespace lumetra::app
