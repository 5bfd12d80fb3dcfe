#pragma once

#include "LumetraCore/table/DataTable.h"

#include <QString>
#include <vector>

namespace lumetra::app {

// The variables the dictionary lists for a query, in dictionary order: every one whose
// "name label" contains the query, ignoring case. The query is used as typed (a single space
// matches every variable, whose search text always holds one); an empty query lists all.
std::vector<std::int64_t> filterVariables(const DataTable* table, const QString& query);

// The "name label" text of every variable, case-folded, which the filter searches; made once per
// table, off the window's thread where the table is opened, so that each keystroke only searches.
using SearchTexts = std::vector<QString>;
SearchTexts searchTexts(const DataTable& table);
// Whether the two tables' variables have the same search texts (the same names and labels).
bool sameSearchTexts(const DataTable& one, const DataTable& other);
std::vector<std::int64_t> filterSearchTexts(const std::vector<QString>& texts,
                                            const QString& query);

} // namespace lumetra::app
