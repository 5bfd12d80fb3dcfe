#pragma once

#include "LumetraCore/compare/Comparison.h"
#include "LumetraCore/table/DataTable.h"

#include <string_view>
#include <utility>
#include <vector>

namespace lumetra {

// What the dictionaries of two tables tell apart, and the variables they share.
struct DictionaryComparison {
    std::vector<DictionaryDifference> differences;
    std::vector<std::string> renameHints;
    // The variables both have (by name), as index pairs in A's order.
    std::vector<std::pair<std::size_t, std::size_t>> common;
};

// Whether two variable names are one name as SPSS reads names: ASCII letters in any case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// Variables only in one (with renamed-looking pairs as hints), and for the common ones their
// kind, label, value labels (added, removed, changed), missing values, display format (within
// one package: SPSS's and Stata's formats name the same thing differently), measure, width,
// alignment and attributes; the file's label, documents, weight and response sets, and the
// variables' order.
DictionaryComparison compareDictionaries(const DataTable& a, const DataTable& b,
                                         const ComparisonOptions& options);

} // namespace lumetra
