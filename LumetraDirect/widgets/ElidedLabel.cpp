/*
 * Draws one line of text cut to the current width, working the elision out anew from the full
 * string at each paint, so a resize needs no bookkeeping.
 */
#include "LumetraDirect/widgets/ElidedLabel.h"

#include <QPainter>

namespace lumetra::app {

ElidedLabel::ElidedLabel(QWidget* parent) : QFrame(parent) {
    // Ignored lets a layout squeeze or stretch the label whatever its text's width; the height
    // stays at the hint's.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == fullText) {
        return;
    }
    fullText = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(fullText, Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(fullText), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace lumetra::app
