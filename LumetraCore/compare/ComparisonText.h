#pragma once

#include "LumetraCore/compare/Comparison.h"

#include <string>

namespace lumetra {

// The comparison for a person: an overview line, then the dictionary's differences, the rows
// (matched, only in one, duplicate keys), and each variable's differing cells.
std::string comparisonText(const TableComparison& comparison);

// The same for machines: {"a", "b", "same", "rows": {…}, "dictionary": […], "variables": […],
// "renameHints": […], "notCompared": […]}.
std::string comparisonJson(const TableComparison& comparison);

} // namespace lumetra
