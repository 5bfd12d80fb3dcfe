#pragma once

#include "LumetraCore/compare/Comparison.h"
#include "LumetraCore/compare/DictionaryComparison.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/table/DataTable.h"

#include <stop_token>

namespace lumetra {

// Compares the cells of the variables both tables have: row by row, or matched by the key's
// variables (rows only in one, and rows whose key is not unique, are reported and left out).
// Memory holds the keys and their rows, never the rows themselves. Numbers are equal within the
// tolerances, and as 4-byte floats when either side stores its numbers so; missing values are
// equal when they are the same code. Throws OrvoError for a key variable a table lacks, and
// OperationCancelled once stop is requested.
void compareRows(const DataTable& a, const DataTable& b, const DictionaryComparison& dictionary,
                 const ComparisonOptions& options, TableComparison& result,
                 const ProgressObserver& progress = {}, std::stop_token stop = {});

// Both comparisons, the dictionaries' and the rows'.
TableComparison compareTables(const DataTable& a, const DataTable& b,
                              const ComparisonOptions& options = {},
                              const ProgressObserver& progress = {}, std::stop_token stop = {});

} // namespace lumetra
