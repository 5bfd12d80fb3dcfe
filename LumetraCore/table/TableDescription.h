#pragma once

#include "LumetraCore/table/DataTable.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumetra {

// The whole dictionary of the table as one JSON object: its source's name, row count, label,
// data-set name and catalog, every variable (name, label, kind, format, value labels, missing
// values) and the dictionary's details (DictionaryDetails.h). `describe --json` prints it, and
// a Parquet file keeps it.
std::string tableDescriptionJson(const DataTable& table);
// The same of the chosen columns, in their order, and a count of rows written (a Parquet file's
// own dictionary): a multiple-response set or weight of variables left out is left out too.
std::string tableDescriptionJson(const DataTable& table, std::span<const std::size_t> columns,
                                 std::int64_t rowCount);

} // namespace lumetra
