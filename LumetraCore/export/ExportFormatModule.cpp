#include "LumetraCore/export/ExportFormatModule.h"

#include "LumetraCore/export/DelimitedWriter.h"
#include "LumetraCore/export/JsonDocumentWriter.h"
#include "LumetraCore/export/ParquetExport.h"
#include "LumetraCore/export/StatisticalExport.h"
#include "LumetraCore/export/WorkbookWriter.h"
#include "OrvoKit/SystemError.h"

#include <array>
#include <fcntl.h>

namespace lumetra {

namespace {

constexpr std::array<ExportFormatModule, allTableFormats.size()> modules = {{
    // Each menu name has an access key of its own: four start with S, one with C.
    {TableFormat::csv,
     "csv",
     "CSV",
     "&CSV",
     {},
     true,
     true,
     true,
     OwnOptions::none,
     &writeCommaSeparated},
    {TableFormat::tsv,
     "tsv",
     "TSV",
     "&TSV",
     {},
     true,
     true,
     true,
     OwnOptions::none,
     &writeTabSeparated},
    {TableFormat::json,
     "json",
     "JSON",
     "&JSON",
     {},
     true,
     true,
     true,
     OwnOptions::none,
     &writeJsonDocument},
    {TableFormat::xlsx,
     "xlsx",
     "XLSX",
     "&XLSX",
     {},
     false,
     false,
     false,
     OwnOptions::none,
     &writeWorkbook},
    // Streams: a Parquet file's footer comes last and names offsets already written.
    {TableFormat::parquet,
     "parquet",
     "Parquet",
     "Pa&rquet",
     {},
     false,
     false,
     true,
     OwnOptions::parquet,
     &writeParquet},
    {TableFormat::sav, "sav", "SPSS (.sav)", "&SPSS (.sav)", StatisticalFormat::sav, false, false,
     false, OwnOptions::none, &writeStatisticalExport},
    {TableFormat::zsav, "zsav", "SPSS compressed (.zsav)", "SPSS com&pressed (.zsav)",
     StatisticalFormat::zsav, false, false, false, OwnOptions::none, &writeStatisticalExport},
    {TableFormat::dta, "dta", "Stata (.dta)", "Stata (.&dta)", StatisticalFormat::dta, false, false,
     false, OwnOptions::none, &writeStatisticalExport},
    {TableFormat::xpt, "xpt", "SAS transport (.xpt)", "S&AS transport (.xpt)",
     StatisticalFormat::xpt, false, false, false, OwnOptions::transport, &writeStatisticalExport},
}};

// The table is looked up by the enumeration's value, and a statistical file's extension is its
// format's name.
static_assert([] {
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (static_cast<std::size_t>(modules[i].format) != i ||
            (modules[i].statisticalFormat &&
             statisticalFormatName(*modules[i].statisticalFormat) != modules[i].extension)) {
            return false;
        }
    }
    return true;
}());

} // namespace

TextSink ExportJob::openTextOutput() const {
    if (streamDescriptor < 0) {
        return TextSink(file, textPreamble);
    }
    // A copy of the descriptor, so that closing the sink leaves the stream open.
    orvo::FileHandle copy(::fcntl(streamDescriptor, F_DUPFD_CLOEXEC, 0));
    if (!copy.isOpen()) {
        orvo::throwSystemError("Cannot write to standard output");
    }
    return TextSink(std::move(copy), textPreamble, "Cannot write to standard output");
}

const ExportFormatModule& exportFormatModule(TableFormat format) {
    return modules.at(static_cast<std::size_t>(format));
}

} // namespace lumetra
