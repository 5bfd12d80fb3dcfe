#pragma once

#include <QStyledItemDelegate>

namespace lumetra::app {

// Draws a dictionary row: the icon, the name on one line and the label below it, smaller and
// quieter, both cut with "…" when too long.
class VariableRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace lumetra::app
