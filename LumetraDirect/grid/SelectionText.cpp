/*
 * Turns selected cells into tab-separated text: ordered sets collect the rows, columns and cells
 * touched, then a line of names and one line per row are written from them, with the model
 * supplying each cell's text.
 */
#include "LumetraDirect/grid/SelectionText.h"

#include "OrvoKit/QuoteField.h"

#include <set>

namespace lumetra::app {

namespace {

void appendField(QString& out, const QString& field) {
    const std::string bytes = field.toStdString();
    out += QString::fromStdString(orvo::quoteField(bytes, '\t'));
}

} // namespace

QString selectionText(const GridModel& model, const QModelIndexList& selected,
                      Presentation presentation) {
    // Sets put rows and columns in grid order and drop repeats, whatever order the selection came
    // in.
    std::set<int> rows;
    std::set<int> columns;
    std::set<std::pair<int, int>> cells;
    for (const QModelIndex& index : selected) {
        if (index.column() < 1) {
            continue; // the row numbers are the grid's, not the table's
        }
        rows.insert(index.row());
        columns.insert(index.column());
        cells.emplace(index.row(), index.column());
    }
    if (cells.empty()) {
        return {};
    }
    const DataTable& table = *model.table();
    QString out;
    bool first = true;
    for (const int column : columns) {
        if (!first) {
            out += '\t';
        }
        first = false;
        appendField(out, QString::fromStdString(
                             table.variables()[static_cast<std::size_t>(column - 1)].name));
    }
    out += '\n';
    for (const int row : rows) {
        first = true;
        for (const int column : columns) {
            if (!first) {
                out += '\t';
            }
            first = false;
            // The tab is already written, so a gap keeps its place: with (0,1) and (2,3) selected,
            // row 0 gives its text, a tab and nothing.
            if (cells.contains({row, column})) {
                appendField(out, model.cellText(row, column, presentation));
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace lumetra::app
