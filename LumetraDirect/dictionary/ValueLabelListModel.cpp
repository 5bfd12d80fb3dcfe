/*
 * Serves one variable's value labels to a view, row by row, by moving a remembered iterator
 * through the label container instead of indexing it.
 */
#include "LumetraDirect/dictionary/ValueLabelListModel.h"

#include "LumetraDirect/widgets/ShownText.h"

#include <cstdlib>

namespace lumetra::app {

// Member order matters: `table` is set first, as `labels` refers into it and `cursor` into
// `labels`. Holding the table keeps both valid.
ValueLabelListModel::ValueLabelListModel(std::shared_ptr<const DataTable> owner, std::size_t column,
                                         QObject* parent)
    : QAbstractListModel(parent), table(std::move(owner)),
      labels(table->variables().at(column).labels), cursor(labels.begin()) {}

int ValueLabelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(labels.size());
}

ValueLabels::const_iterator ValueLabelListModel::at(int row) const {
    // From whichever is nearest: the first label, the last one asked for, or the end.
    const int size = static_cast<int>(labels.size());
    // With 100 labels and the cursor at 10, row 95 is 85 steps away but only 5 from the end, so
    // the walk starts there and goes backwards.
    const int fromCursor = std::abs(row - cursorRow);
    if (row < fromCursor) {
        cursor = labels.begin();
        cursorRow = 0;
    } else if (size - row < fromCursor) {
        cursor = labels.end();
        cursorRow = size;
    }
    std::advance(cursor, row - cursorRow);
    cursorRow = row;
    return cursor;
}

QVariant ValueLabelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const auto& [value, label] = *at(index.row());
    return shownText(value) + " = " + shownText(label);
}

} // namespace lumetra::app
