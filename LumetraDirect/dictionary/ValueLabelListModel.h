#pragma once

#include "LumetraCore/table/DataTable.h"

#include <QAbstractListModel>
#include <memory>

namespace lumetra::app {

// Every value label of one variable as a list, "value = label" in code-point order of the values,
// for a view that asks only for the rows it shows. The labels stay in the table's dictionary: the
// model walks them from the last row it was asked for, so a view scrolling through 165,000 labels
// costs what it shows, and nothing is copied.
class ValueLabelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    ValueLabelListModel(std::shared_ptr<const DataTable> table, std::size_t column,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ValueLabels::const_iterator at(int row) const;

    std::shared_ptr<const DataTable> table;
    const ValueLabels& labels;
    mutable ValueLabels::const_iterator cursor;
    mutable int cursorRow = 0;
};

} // namespace lumetra::app
