#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/table/DataTable.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace lumetra {

// Whether text contains query, ASCII letters matched without regard to case (other characters
// exactly); an empty query is in every text.
bool containsIgnoringCase(std::string_view text, std::string_view query);

// The first row, from firstRow to the end and then from the top back to firstRow, whose cell in
// column shows a text (as presentation shows it: codes or labels, numbers or dates) that contains
// query. nullopt when no row does. Checks stop every 512 rows (OperationCancelled).
// With `rows` (a view's), firstRow and the row found are positions in it.
std::optional<std::int64_t> findValue(const DataTable& table, std::size_t column,
                                      std::string_view query, Presentation presentation,
                                      std::int64_t firstRow, std::stop_token stop = {},
                                      const std::vector<std::int64_t>* rows = nullptr);

} // namespace lumetra
