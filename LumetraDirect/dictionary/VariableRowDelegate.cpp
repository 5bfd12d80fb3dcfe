/*
 * Paints a row in layers: the style draws the background, then the icon is tinted and drawn, then
 * the name and label go to its right. The text colour is worked out first, from selection, enabled
 * state and the hidden flag, because the label and icon colours derive from it. All content comes
 * from the model's roles. The height given by sizeHint and the positions used in paint share the
 * same paddings and font metrics, so they must be changed together.
 */
#include "LumetraDirect/dictionary/VariableRowDelegate.h"

#include "LumetraDirect/dictionary/VariableListModel.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace lumetra::app {

namespace {

constexpr int iconSize = 16;
constexpr int padding = 3;
constexpr int gap = 6;

QFont captionFont(const QFont& base) {
    return scaledFont(base, captionScale);
}

} // namespace

QSize VariableRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics name(option.font);
    const QFontMetrics label(captionFont(option.font));
    return {120, padding * 2 + name.height() + 2 + label.height()};
}

void VariableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has just filled in the text and icon from the index. Without clearing them
    // the style would draw them too, underneath those painted below.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // A variable hidden from the grid is listed faded and in italics, and its label says so.
    const bool hidden = index.data(VariableListModel::hiddenRole).toBool();
    QColor text =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // A selected row keeps the full highlight colour even when hidden, so that it stays readable;
    // the italics and the label still mark it.
    if (hidden && !selected) {
        text.setAlphaF(0.55f);
    }
    QColor secondary = text;
    // Relative to the name's opacity, so a hidden row's label fades further: 0.55 × 0.65 is about
    // 0.36.
    secondary.setAlphaF(text.alphaF() * 0.65f);

    const QRect area = option.rect.adjusted(6, padding, -6, -padding);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const QRect iconRect(area.left(), area.top() + (area.height() - iconSize) / 2, iconSize,
                         iconSize);
    // The icon takes the colour of the text beside it, so that it reads on the selection too.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap tinted = icon.pixmap(QSize(iconSize, iconSize), ratio);
    {
        // SourceIn keeps the icon's own transparency and replaces its colour, so the fill shows
        // only in the icon's shape. The inner block ends this painter before the pixmap is drawn.
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor iconColour = text;
        iconColour.setAlphaF(selected ? 1.0f : 0.7f);
        tint.fillRect(tinted.rect(), iconColour);
    }
    painter->drawPixmap(iconRect, tinted);

    // QRect::right() is the last pixel inside, hence the + 1: in a row starting at 0 the icon
    // covers 6 to 21 and the text starts at 28.
    const int textLeft = iconRect.right() + 1 + gap;
    const int width = area.right() - textLeft;
    const QFontMetrics nameMetrics(option.font);
    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);
    QString label = index.data(VariableListModel::labelRole).toString();
    // Must come before the name is placed: a hidden variable without a label gets one here, and so
    // takes the two-line layout.
    if (hidden) {
        label = label.isEmpty()
                    ? QCoreApplication::translate("Lumetra", "hidden")
                    : QCoreApplication::translate("Lumetra", "hidden \u00B7 %1").arg(label);
    }
    QFont nameFont = option.font;
    nameFont.setItalic(hidden);
    // The view paints its rows with a shared painter, so the pen and font are put back afterwards.
    painter->save();
    painter->setPen(text);
    painter->setFont(nameFont);
    // A name without a label stands in the middle of its row, level with its icon.
    const QRect nameRect = label.isEmpty()
                               ? QRect(textLeft, area.top(), width, area.height())
                               : QRect(textLeft, area.top(), width, nameMetrics.height());
    painter->drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    painter->setPen(secondary);
    painter->setFont(caption);
    painter->drawText(
        QRect(textLeft, area.top() + nameMetrics.height() + 2, width, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(label, Qt::ElideRight, width));
    painter->restore();
}

} // namespace lumetra::app
