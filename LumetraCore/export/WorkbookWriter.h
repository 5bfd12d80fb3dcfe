#pragma once

#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/export/TextSink.h"
#include "OrvoKit/ZipWriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace lumetra {

// Excel's worksheet size.
inline constexpr std::int64_t maxWorksheetDataRows = 1048575; // plus the header row
inline constexpr std::size_t maxWorksheetColumns = 16384;
inline constexpr std::int64_t maxWorksheetRows = 1048576;

// An Excel workbook: a "Data" sheet (names, then one row per observation) and a "Metadata"
// sheet (one row per variable, value label and missing range). Each part is staged as a file in
// the job's staging folder and the parts are then zipped. Throws OrvoError for a table beyond
// Excel's limits ("This table exceeds Excel worksheet limits. Choose CSV, TSV or JSON.", checked
// before anything is written; "Metadata exceeds Excel row limits. Choose JSON."; the cell size
// error).
void writeWorkbook(const ExportJob& job);

// The same with the number of rows to write given (normally the table's), so that the limits
// can be tried without a table of a million rows.
void writeWorkbook(const ExportColumns& columns, std::int64_t rowCount,
                   const std::filesystem::path& workbookFile, RowProgress& progress);

// Throws the worksheet-limits error when a table of this size cannot be one sheet.
void checkWorksheetLimits(std::int64_t rowCount, std::size_t variableCount);

// Throws the Metadata error when adding `records` rows to the `written` ones would pass the limit.
void checkMetadataRows(std::int64_t written, std::int64_t records);

// Starts worksheet `index` (1 or 2) as the archive's next entry and returns a sink into it with
// the worksheet's head already written.
TextSink openSheet(int index, orvo::ZipWriter& zip);

} // namespace lumetra
