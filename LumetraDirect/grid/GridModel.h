#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/table/DataTable.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumetra::app {

// One page of the open table for the grid: a "Row" column, then one column per variable. Rows
// are read from the table's spool the first time the view asks for one of their cells and kept
// for that page only; a row that cannot be read shows "Read error" and is tried again next time.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads one row; the table's row() unless a test counts the reads.
    using RowReader = std::function<std::vector<Cell>(const DataTable&, std::int64_t)>;

    explicit GridModel(QObject* parent = nullptr);

    // Shows rows start … start + 199 of table. A different table object rebuilds the columns; the
    // same table with another start reloads the rows, keeping the columns (and their widths);
    // anything else changes nothing. Returns true when the columns were rebuilt.
    bool showPage(std::shared_ptr<const DataTable> table, std::int64_t start);

    void setRowReader(RowReader reader) { readRow = std::move(reader); }

    // Labels instead of codes and dates instead of numbers, when asked: the page is shown again
    // from the rows already read, and a changed cell's tool tip gives its stored value.
    void setPresentation(Presentation presentation);
    Presentation presentation() const { return shown; }
    // Variable labels in the column headers, the name in the tool tip (a variable without a label
    // keeps its name).
    void setVariableLabelHeaders(bool on);
    bool variableLabelHeaders() const { return labelHeaders; }

    // The text of a cell of the page (row and model column, the "Row" column being 0) as the
    // presentation shows it, without the missing marker: what a copy takes. "" when unreadable.
    QString cellText(int row, int column, Presentation presentation) const;

    const DataTable* table() const { return current.get(); }
    std::int64_t start() const { return first; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<Cell>* cachedRow(int row) const;
    int rowsOnPage(std::int64_t start) const;
    void buildPresenters();
    void pageChanged();

    std::shared_ptr<const DataTable> current;
    std::int64_t first = 0;
    RowReader readRow;
    mutable std::vector<std::optional<std::vector<Cell>>> cache;
    Presentation shown;
    std::vector<ColumnPresenter> presenters; // one per variable, for shown
    bool labelHeaders = false;
};

} // namespace lumetra::app
