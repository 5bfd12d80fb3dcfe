#pragma once

#include "LumetraCore/DataTable.h"
#include "LumetraCore/TableFormat.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace lumetra {

// Reports rows written so far out of the table's row count.
using ExportProgress = std::function<void(std::int64_t rowsWritten, std::int64_t rowCount)>;

namespace TableExport {

// Writes every row of the table to destination in the format. The file is built in a private
// staging folder and then put in place in one atomic step, so the destination is either the
// complete new file or, after any failure, exactly what it was before. Blocks until done.
void write(const DataTable& table, TableFormat format, const std::filesystem::path& destination,
           const ExportProgress& progress = {});

} // namespace TableExport

} // namespace lumetra
