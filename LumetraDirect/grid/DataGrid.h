#pragma once

#include "LumetraDirect/grid/GridModel.h"

#include <QTableView>
#include <vector>

namespace lumetra::app {

// The grid: a table view over one page of the open table. Fixed row height and explicit column
// widths keep the view from measuring its contents, which on a wide table would cost seconds; a
// column is measured only when the user asks it to fit. The row numbers are the view's vertical
// header, so that they stay in view when the grid scrolls sideways and never take the selection.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    // The widest a column grows when fitted to its contents; longer texts show in the tool tip.
    static constexpr int widestFittedColumn = 400;

    explicit DataGrid(QWidget* parent = nullptr);

    // Shows rows start … start + 199 of table (see GridModel::showPage); scrolls to the top when
    // the rows change, or to the bottom with landAtEnd. keepPlace keeps the current cell and the
    // scrolling for a table that holds the same rows and more (the whole of a file whose first
    // rows were shown).
    void display(std::shared_ptr<const DataTable> table, std::int64_t start, bool landAtEnd = false,
                 bool keepPlace = false,
                 std::shared_ptr<const std::vector<std::int64_t>> rows = nullptr);
    // The variables shown, in order (empty for all in the table's order): the others' columns are
    // hidden, and the shown ones moved into this order.
    void showColumns(const std::vector<std::size_t>& variables);

    // Where the user is on the page shown: the current cell (-1 for none) and the scrolling.
    struct Place {
        int row = -1;
        int column = -1;
        int across = 0;
        int down = 0;
    };
    Place place() const;
    // Back to a place on the page shown now.
    void returnTo(const Place& place);

    GridModel& gridModel() { return model; }

    // Variable labels in the headers; the columns take the widths of what they then show.
    void setVariableLabelHeaders(bool on);
    // Makes a cell of the page the current one, selects it (or its whole row) and scrolls to it
    // (model column: variables start at 1).
    void focusCell(int row, int column, bool wholeRow = false);
    // Scrolls sideways, and only sideways, until the variable's column is in view; the keyboard
    // starts in its column when it comes into the grid.
    void revealVariable(std::int64_t variable);
    // Fits a column to the widest of its header and its cells on this page, at most
    // widestFittedColumn.
    void fitColumn(int column);
    // Fits every column the same way: those in view now, the others as they come into view, so
    // that a table of 100,000 variables is never measured whole.
    void fitAllColumns();
    // The selected cells as tab-separated text (see selectionText).
    QString selectedText(Presentation presentation) const;

signals:
    // Ctrl+C on the grid, or Copy and Copy with Labels from its menu.
    void copyRequested(bool withLabels);

    // A click on a variable's header or on any of its cells.
    void variableClicked(std::int64_t index);
    // A plain click on a variable's header, or a Shift+click (adding).
    void sortRequested(std::int64_t variable, bool adding);
    // Page Down on the page's last screen or Alt+Right: +1, landing on the next page's first rows;
    // Page Up on its first screen: -1, landing on the previous page's last rows; Alt+Left: -1,
    // landing on its first rows.
    void pageKeyPressed(int direction, bool landAtEnd);
    // Ctrl+Home (false) and Ctrl+End (true): the table's first or last cell, as in a
    // spreadsheet: its first or last row (not the page's) in the first or last variable shown,
    // whose index `variable` is (the columns' order and hiding decide; -1 for none).
    void tableEdgeRequested(bool last, std::int64_t variable);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    int sizeHintForColumn(int column) const override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The first or last variable in the order shown, passing hidden ones; -1 for none.
    std::int64_t edgeVariable(bool last) const;
    void applyColumnWidths();
    void columnClicked(int column);
    void fitColumnsInView();
    void sizeRowHeader();
    void revealChosenColumn();

    GridModel model;
    // With "fit all": which columns have been fitted so far.
    std::vector<bool> fitted;
    bool fittingAll = false;
    int chosenColumn = 1;
    bool revealPending = false;
    // The variables shown, and of which table, as last applied to the header.
    const DataTable* columnsShownFor = nullptr;
    std::vector<std::size_t> columnsShown;
    bool hidingColumns = false;
};

} // namespace lumetra::app
