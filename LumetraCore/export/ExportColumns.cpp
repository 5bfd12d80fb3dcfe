/*
 * Settles which variables, rows and weight an export writes, then reads the rows in that form. The
 * view is checked against the table once, at construction; the reader then either hands on the
 * scanner's cells untouched or presents the chosen ones. The columns refer to the table and the
 * reader to the columns, so each must outlive the next.
 */
#include "LumetraCore/export/ExportColumns.h"

#include "OrvoKit/OrvoError.h"

#include <algorithm>

namespace lumetra {

ExportColumns::ExportColumns(const DataTable& table)
    : source(table), weightColumn(table.fileWeight()) {
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        columns.push_back(i);
    }
}

ExportColumns::ExportColumns(const DataTable& table, const ExportOptions& options)
    : ExportColumns(table) {
    order = options.rows;
    if (options.view) {
        const View& view = *options.view;
        shown = view.presentation;
        const std::optional<std::size_t> variable = view.weight;
        if (variable &&
            (*variable >= table.variables().size() || !table.variables()[*variable].isNumeric())) {
            throw orvo::OrvoError("The rows can be weighted by a number variable only.");
        }
        // Assigned even when empty: a view without a weight drops the table's own.
        weightColumn = variable;
        // An empty list means every variable, as the delegated constructor has already set up.
        if (!view.columns.empty()) {
            chosenOnes = true;
            columns.clear();
            for (const std::size_t column : view.columns) {
                if (column >= table.variables().size() ||
                    std::find(columns.begin(), columns.end(), column) != columns.end()) {
                    throw orvo::OrvoError("The view chose a variable the table does not have.");
                }
                columns.push_back(column);
                chosen.push_back(table.variables()[column]);
            }
        }
    }
    bool changesCells = false;
    for (const std::size_t column : columns) {
        changesCells =
            changesCells || ColumnPresenter(table.variables()[column], shown).changesCells();
    }
    // Indices are in range and unique by now, so full count plus sorted order means every column
    // is in place: of three variables, 0 1 2 is whole, 0 2 1 and 0 2 are not. Row order plays no
    // part, as the scanner applies it.
    whole = !changesCells && columns.size() == table.variables().size() &&
            std::is_sorted(columns.begin(), columns.end());
}

std::int64_t ExportColumns::rowCount() const {
    // A null order means every row; an empty one means none.
    return order ? std::ssize(*order) : source.rowCount();
}

ExportRowReader::ExportRowReader(const ExportColumns& columns)
    : columns(columns), scanner(columns.rowOrder() != nullptr
                                    ? RowScanner(columns.table().spool(), *columns.rowOrder())
                                    : RowScanner(columns.table().spool())) {
    if (!columns.isWholeTable()) {
        for (const std::size_t column : columns.indices()) {
            presenters.emplace_back(columns.table().variables()[column], columns.presentation());
        }
        scratch.resize(presenters.size());
        shaped.resize(presenters.size());
    }
}

const std::vector<CellView>* ExportRowReader::next() {
    const std::vector<CellView>* cells = scanner.next();
    if (cells == nullptr || columns.isWholeTable()) {
        return cells;
    }
    const std::vector<std::size_t>& indices = columns.indices();
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Column i of the export comes from the table's column indices[i]: for indices 4, 1 the
        // first cell shown is the row's fifth. Each column has its own scratch text, so presenting
        // one cell leaves the others in the row intact.
        shaped[i] = presenters[i].present(cells->at(indices[i]), scratch[i]);
    }
    return &shaped;
}

} // namespace lumetra
