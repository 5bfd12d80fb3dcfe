#pragma once

#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/table/DataTable.h"

#include <cstdint>
#include <string>

namespace lumetra::cli {

// The first rowLimit rows as a readable table, numbered from 1, cells shown as options ask.
std::string headText(const DataTable& table, std::int64_t rowLimit, const ExportOptions& options);

} // namespace lumetra::cli
