#pragma once

#include "LumetraCore/view/ConditionNodes.h"

#include <cstddef>
#include <string_view>

namespace lumetra {

class DataTable;

namespace condition {

// Reads a condition against a table's variables and value labels into its tests; columnLimit is
// set to one past the last column they read. Throws ConditionError with the mistake's column.
TestPointer parseCondition(std::string_view text, const DataTable& table, std::size_t& columnLimit);

} // namespace condition

} // namespace lumetra
