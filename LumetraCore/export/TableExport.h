#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/Progress.h"
#include "LumetraCore/table/DataTable.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string_view>

namespace lumetra::TableExport {

// Writes every row of the table to destination in the format. The file is built in a private
// staging folder and then put in place in one atomic step, so the destination is either the
// complete new file or, after any failure or a stop (OperationCancelled), exactly what it was
// before. A destination that is a symbolic link has the file it points to replaced; one that is
// the table's own source, or not a regular file, is refused before anything is written.
// Reports rows written; blocks until done. options choose variables and show labels or dates;
// an unknown variable is refused before anything is written. An SPSS, Stata or SAS transport file
// keeps the whole dictionary and the stored cells whatever options show; returned is what it could
// not hold as the table has it (empty for the text formats).
ConversionReport write(const DataTable& table, TableFormat format,
                       const std::filesystem::path& destination,
                       const ProgressObserver& progress = {}, std::stop_token stop = {},
                       const ExportOptions& options = {});

// The same to a descriptor that is already open (standard output), which is left open. Text
// formats stream as they are written; a workbook is built in the staging folder first.
ConversionReport writeToStream(const DataTable& table, TableFormat format, int descriptor,
                               const ProgressObserver& progress = {}, std::stop_token stop = {},
                               const ExportOptions& options = {});

// The same handed to `consume` a buffer at a time once it is whole (built in the staging folder),
// for a text format shown to a person rather than written.
ConversionReport writeAsText(const DataTable& table, TableFormat format,
                             const std::function<void(std::string_view)>& consume,
                             const ProgressObserver& progress = {}, std::stop_token stop = {},
                             const ExportOptions& options = {});

} // namespace lumetra::TableExport
