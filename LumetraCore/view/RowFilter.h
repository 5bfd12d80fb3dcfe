#pragma once

#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/model/Progress.h"

#include <cstdint>
#include <stop_token>
#include <vector>

namespace lumetra {

class DataTable;

// The rows that satisfy the condition, in the file's order. Reads each row once, decoding only
// the cells up to the last variable the condition reads. Throws OperationCancelled once `stop`
// is requested, and the spool's read errors.
std::vector<std::int64_t> filterRows(const DataTable& table, const RowCondition& condition,
                                     std::stop_token stop = {},
                                     const ProgressObserver& progress = {});

// Whether every row satisfies it, read as filterRows reads them.
bool everyRowSatisfies(const DataTable& table, const RowCondition& condition,
                       std::stop_token stop = {});

} // namespace lumetra
