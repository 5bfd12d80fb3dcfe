#pragma once

#include "LumetraCore/table/ResponseSetTable.h"

#include <string>

namespace lumetra::cli {

// A multiple-response set's table as MULT RESPONSE lays it out: each answer with its label,
// count, percent of responses and percent of cases, then the totals.
std::string responseSetText(const ResponseSet& set, const ResponseSetTable& counts);

// {"name","label","kind","responses","cases","rowsWithoutWeight"?, "answers":[{"answer","label",
// "count","percentOfResponses","percentOfCases"}]}.
std::string responseSetJson(const ResponseSet& set, const ResponseSetTable& counts);

} // namespace lumetra::cli
