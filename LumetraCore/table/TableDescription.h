#pragma once

#include "LumetraCore/table/DataTable.h"

#include <string>

namespace lumetra {

// The whole dictionary of the table as one JSON object: its source's name, row count, label,
// data-set name and catalog, every variable (name, label, kind, format, value labels, missing
// values) and the dictionary's details (DictionaryDetails.h). `describe --json` prints it, and
// a Parquet file keeps it.
std::string tableDescriptionJson(const DataTable& table);

} // namespace lumetra
