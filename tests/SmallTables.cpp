/*
 * Puts a test's columns into a real SPSS file and opens it, so the table a test sees has come from
 * disk through DataTable::open. The dictionary is declared first, in one pass over the columns
 * that adds variables, label sets and missing values; a second pass then inserts the cells row by
 * row. The variables vector joins the two passes: it keeps the writer's handles in column order.
 */
#include "SmallTables.h"

#include "tools/SourceWriter.h"

#include <algorithm>

namespace lumetra::testing {

std::vector<Cell> numberCells(std::initializer_list<double> values) {
    std::vector<Cell> cells;
    for (const double value : values) {
        cells.push_back(Cell::number(value));
    }
    return cells;
}

std::shared_ptr<const DataTable> makeTable(const ScratchDirectory& folder,
                                           const std::vector<ColumnSpec>& columns,
                                           const std::string& name) {
    auto path = folder / name;
    {
        // The writer is destroyed at the end of this block, before the same path is opened for
        // reading.
        tools::SourceWriter writer(path, tools::SourceKind::spssPlain);
        std::vector<readstat_variable_t*> variables;
        std::size_t rows = 0;
        for (const ColumnSpec& column : columns) {
            // Starts at 1 so that a text column with nothing but empty cells still gets a width; a
            // number column passes 0 instead.
            std::size_t width = 1;
            for (const Cell& cell : column.cells) {
                width = std::max(width, cell.string().size());
            }
            auto* variable = writer.addVariable(
                column.name, column.isText ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
                column.isText ? width : 0, column.label, column.format);
            if (!column.labels.empty()) {
                auto* set = writer.addLabelSet(READSTAT_TYPE_DOUBLE, column.name + "_labels");
                for (const auto& [value, label] : column.labels) {
                    readstat_label_double_value(set, value, label.c_str());
                }
                readstat_variable_set_label_set(variable, set);
            }
            for (auto [lo, hi] : column.missingRanges) {
                // Equal ends mean a single value: {9, 9} declares 9 as missing, {8, 9} the range
                // between them.
                if (lo == hi) {
                    readstat_variable_add_missing_double_value(variable, lo);
                } else {
                    readstat_variable_add_missing_double_range(variable, lo, hi);
                }
            }
            for (const std::string& text : column.missingTexts) {
                readstat_variable_add_missing_string_value(variable, text.c_str());
            }
            variables.push_back(variable);
            rows = std::max(rows, column.cells.size());
        }
        writer.begin(static_cast<long>(rows));
        for (std::size_t row = 0; row < rows; ++row) {
            writer.beginRow();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // rows is the longest column's length and at() throws past the end, so the columns
                // must have equally many cells.
                const Cell& cell = columns[i].cells.at(row);
                if (cell.isNumber()) {
                    writer.insertDouble(variables[i], *cell.numberValue());
                } else if (cell.isText()) {
                    writer.insertString(variables[i], cell.string());
                } else {
                    writer.insertMissing(variables[i]);
                }
            }
            writer.endRow();
        }
        writer.finish();
    }
    return DataTable::open(path);
}

} // namespace lumetra::testing
