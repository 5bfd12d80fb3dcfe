/*
 * Derives fonts from a base by a factor and builds divider lines; at titleScale a 10-point base
 * gives 15 points.
 */
#include "LumetraDirect/widgets/Typography.h"

#include <QFrame>

namespace lumetra::app {

QFont scaledFont(const QFont& base, double scale, QFont::Weight weight) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace lumetra::app
