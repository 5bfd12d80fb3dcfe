#pragma once

#include "LumetraCore/condition/ConditionNodes.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumetra {

namespace condition {

// Reads a condition against a table's variables and their value labels into its tests; columnLimit
// is set to one past the last column they read, and columns to those columns, ascending. Throws
// ConditionError with the mistake's column.
TestPointer parseCondition(std::string_view text, const std::vector<Variable>& variables,
                           std::size_t& columnLimit, std::vector<std::size_t>& columns);

} // namespace condition

} // namespace lumetra
