#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/Progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace lumetra {

class DataTable;

// One key of a sort: a variable and its direction.
struct SortKey {
    std::size_t column = 0;
    bool descending = false;

    friend bool operator==(const SortKey&, const SortKey&) = default;
};

// The rows in the keys' order: numbers by value, texts by code point, a labelled variable by
// value, or by its labels when presentation shows them (labelled values first, by label). A
// missing value (system-missing, a code, user-missing) comes last whichever the direction. Ties
// keep the file's order, so the sort is stable. `rows` are the rows to sort (a filter's, in
// the file's order), or every row when nullopt.
//
// Memory: 8 bytes a row for the order, and while sorting the keys' (8 bytes a row for a number,
// the texts themselves for a text) and 4 bytes a row of positions.
std::vector<std::int64_t> sortRows(const DataTable& table,
                                   const std::optional<std::vector<std::int64_t>>& rows,
                                   std::span<const SortKey> keys, Presentation presentation = {},
                                   std::stop_token stop = {},
                                   const ProgressObserver& progress = {});

} // namespace lumetra
