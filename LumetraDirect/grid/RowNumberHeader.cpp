/*
 * Paints each row number in layers: the style's empty section, then the number in the colour the
 * model gives, then the closing line.
 */
#include "LumetraDirect/grid/RowNumberHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace lumetra::app {

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

void RowNumberHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) {
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const QVariant colour = model()->headerData(logicalIndex, Qt::Vertical, Qt::ForegroundRole);
    painter->setPen(colour.canConvert<QColor>() ? colour.value<QColor>()
                                                : palette().color(QPalette::WindowText));
    // A section 60 wide leaves 48 for the number: 4 off the left, 8 off the right.
    painter->drawText(rect.adjusted(padding / 2, 0, -padding, 0), Qt::AlignRight | Qt::AlignVCenter,
                      model()->headerData(logicalIndex, Qt::Vertical).toString());
    // Drawn last, so that the section's background cannot cover it.
    drawRowNumberEdge(*painter, rect, palette());
    painter->restore();
}

// Leaves the painter's pen changed; paintSection restores it. The line lies on the last pixel
// column inside rect.
void drawRowNumberEdge(QPainter& painter, const QRect& rect, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace lumetra::app
