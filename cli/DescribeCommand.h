#pragma once

#include "LumetraCore/table/DataTable.h"

#include <string>

namespace lumetra::cli {

// The dictionary of a table as a readable report: row count, one line per variable, then the
// value labels of each labelled variable.
std::string describeText(const DataTable& table);

// {"source": …, "rows": N, "variables": [ … ]} with each variable in its JSON form.
std::string describeJson(const DataTable& table);

} // namespace lumetra::cli
