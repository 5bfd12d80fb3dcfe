#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/view/RowChoice.h"
#include "LumetraCore/view/RowSort.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

class DataTable;

// What is shown of one table: which rows and in what order, which variables in which order, how
// their cells show, and what the rows are weighted by. The window holds one, the command line
// makes one from its options, and an export writes what one shows.
struct View {
    // The rows that meet the condition (RowCondition's language; empty for every row), sorted by
    // the keys (none: the file's order).
    std::string condition;
    std::vector<SortKey> sortKeys;
    // The variables shown, in order; empty for every variable in the table's order.
    std::vector<std::size_t> columns;
    Presentation presentation;
    // The number variable the rows are weighted by, if any.
    std::optional<std::size_t> weight;

    // A table as it is: every row and variable, its cells as stored, its own weight.
    static View of(const DataTable& table);

    friend bool operator==(const View&, const View&) = default;
};

// The variables a view shows, in order.
std::vector<std::size_t> viewColumns(const View& view, const DataTable& table);

// The variables of these names, in order. Throws OrvoError naming the file for a name the table
// does not have, and for one named twice.
std::vector<std::size_t> columnsNamed(const DataTable& table,
                                      const std::vector<std::string>& names);

// A view as typed, by names (the command line's --where, --sort and --variables), for any table
// (each file of a batch).
struct ViewChoice {
    RowChoice rows;
    std::vector<std::string> variables;
    Presentation presentation;
};

// The choice against one table, its own weight kept. Throws as columnsNamed and sortKeysOf do.
View resolveView(const DataTable& table, const ViewChoice& choice);

} // namespace lumetra
