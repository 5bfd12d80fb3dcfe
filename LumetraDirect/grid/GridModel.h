#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/RowSort.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra::app {

// One page of the open table for the grid: a "Row" column, then one column per variable. Rows
// are read from the table's spool the first time the view asks for one of their cells and kept
// for that page only; a row that cannot be read shows "Read error" and is tried again next time.
// Of a wide table only a window of columns around those on screen is kept: a row of 100,000
// cells is read whole, but only the cells shown are made and held.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads count cells of one row from column first on; the table's row() unless a test counts
    // the reads.
    using RowReader = std::function<std::vector<Cell>(const DataTable&, std::int64_t row,
                                                      std::size_t first, std::size_t count)>;
    // How many variables' cells a cached row holds.
    static constexpr std::size_t columnWindow = 256;

    explicit GridModel(QObject* parent = nullptr);

    // Shows rows start … start + 199 of table, or of `rows` (a view's, which hold rows of the
    // table in their order; each keeps its number in the file). A different table object rebuilds
    // the columns; the same table with another start or other rows reloads the rows, keeping the
    // columns (and their widths); anything else changes nothing. Returns true when the columns
    // were rebuilt.
    bool showPage(std::shared_ptr<const DataTable> table, std::int64_t start,
                  std::shared_ptr<const std::vector<std::int64_t>> rows = nullptr);
    // The keys the rows are sorted by, marked in their headers (▲ ascending, ▼ descending, and
    // each key's place when there are several).
    void setSortKeys(std::vector<SortKey> keys);
    // The row in the file that the page's row `row` is.
    std::int64_t fileRow(int row) const;

    void setRowReader(RowReader reader) { readRow = std::move(reader); }

    // Labels instead of codes and dates instead of numbers, when asked: the page is shown again
    // from the rows already read, and a changed cell's tool tip gives its stored value.
    void setPresentation(Presentation presentation);
    Presentation presentation() const { return shown; }
    // Variable labels in the column headers, the name in the tool tip (a variable without a label
    // keeps its name).
    void setVariableLabelHeaders(bool on);
    bool variableLabelHeaders() const { return labelHeaders; }
    // The chosen variable's header is bold, so its column is found at a glance.
    void setChosenVariable(std::int64_t variable);

    // Cells marked as differing from another file's, by their row in the file and their
    // variable, with what the other file holds there ("In “b.sav”: 250"); null for none.
    using CellMarks = std::map<std::pair<std::int64_t, std::size_t>, QString>;
    void setMarks(std::shared_ptr<const CellMarks> marks);
    bool isMarked(int row, int column) const;

    // The text of a cell of the page (row and model column, the "Row" column being 0) as the
    // presentation shows it, without the missing marker: what a copy takes. "" when unreadable.
    QString cellText(int row, int column, Presentation presentation) const;

    const DataTable* table() const { return current.get(); }
    // What the header of a variable's column (1 …) says: its name, or its label when asked.
    const std::string& headerTitle(int column) const;
    // Where a variable's values stand in their cells.
    static Qt::Alignment horizontalAlignment(const Variable& variable);
    std::int64_t start() const { return first; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The cell of a page row and a variable, read when needed; null when the row cannot be read.
    const Cell* cellAt(int row, std::size_t variable) const;
    int rowsOnPage(std::int64_t start) const;
    void buildPresenters();
    void pageChanged();

    std::shared_ptr<const DataTable> current;
    std::shared_ptr<const std::vector<std::int64_t>> viewRows;
    std::vector<SortKey> sortKeys;
    std::int64_t first = 0;
    RowReader readRow;
    mutable std::vector<std::optional<std::vector<Cell>>> cache;
    // The variables the cached rows hold: windowFirst … windowFirst + columnWindow - 1.
    mutable std::size_t windowFirst = 0;
    // The last row a copy read whole, for cells outside the window.
    mutable std::optional<std::pair<int, std::vector<Cell>>> wholeRow;
    Presentation shown;
    // Per variable, for shown; a pointer, as a wide table's columns are mostly never shown.
    mutable std::vector<std::unique_ptr<ColumnPresenter>> presenters;
    bool labelHeaders = false;
    std::int64_t chosen = -1;
    std::shared_ptr<const CellMarks> marks;
};

} // namespace lumetra::app
