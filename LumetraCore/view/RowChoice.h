#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/view/RowSort.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class DataTable;

// Which rows to work on and in what order, as typed: a condition (RowCondition's language) and
// a sort ("age,-income": names, a leading "-" for descending). Both empty: every row in the
// file's order. Typed once, it applies to any table (each file of a batch).
struct RowChoice {
    std::string condition;
    std::string sort;

    bool choosesAll() const { return condition.empty() && sort.empty(); }
};

// The sort keys of "age,-income" against one table. Throws ConditionError naming a variable the
// table does not have, with its column in the text.
std::vector<SortKey> sortKeysOf(std::string_view sort, const DataTable& table);

// The rows chosen, in order, or null when the choice is every row in the file's order. Throws
// ConditionError for a condition or sort that does not read, OperationCancelled once `stop` is
// requested. A table whose rows a condition chose as it was read is chosen from by that same
// condition only, and each of its rows must satisfy it (one that does not is a damaged file,
// OrvoError): its rows are then all chosen, null without a sort.
std::shared_ptr<const std::vector<std::int64_t>>
chooseRows(const DataTable& table, const RowChoice& choice, Presentation presentation = {},
           std::stop_token stop = {}, const ProgressObserver& progress = {});

} // namespace lumetra
