#pragma once

#include "LumetraDirect/grid/GridModel.h"

#include <QTableView>

namespace lumetra::app {

// The grid: a table view over one page of the open table. Fixed row height and explicit column
// widths keep the view from measuring its contents, which on a wide table would cost seconds.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Shows rows start … start + 199 of table (see GridModel::showPage); scrolls to the top when
    // the rows change.
    void display(std::shared_ptr<const DataTable> table, std::int64_t start);

    GridModel& gridModel() { return model; }

    // Variable labels in the headers; the columns take the widths of what they then show.
    void setVariableLabelHeaders(bool on);
    // Makes a cell of the page the current one, selects it (or its whole row) and scrolls to it
    // (model column: variables start at 1).
    void focusCell(int row, int column, bool wholeRow = false);
    // The selected cells as tab-separated text (see selectionText).
    QString selectedText(Presentation presentation) const;

signals:
    // Ctrl+C on the grid, or Copy and Copy with Labels from its menu.
    void copyRequested(bool withLabels);

    // A click on a variable's header or on any of its cells.
    void variableClicked(std::int64_t index);
    // Page Up/Down or Alt+Left/Right: -1 for the previous page, +1 for the next.
    void pageKeyPressed(int direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColumnWidths();
    void columnClicked(int column);

    GridModel model;
};

} // namespace lumetra::app
