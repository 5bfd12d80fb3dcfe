/*
 * Exports a table by building the whole file in a staging folder and moving it to the destination
 * as the last step. Text formats go through a TextSink that starts with a byte order mark, while a
 * workbook has its own writer, which is also given the staging folder.
 */
#include "LumetraCore/TableExport.h"

#include "LumetraCore/DelimitedWriter.h"
#include "LumetraCore/JsonDocumentWriter.h"
#include "LumetraCore/StagingDirectory.h"
#include "LumetraCore/TextSink.h"
#include "LumetraCore/WorkbookWriter.h"
#include "OrvoKit/AtomicFile.h"

namespace lumetra::TableExport {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

void writeText(const DataTable& table, TableFormat format, const std::filesystem::path& staged,
               const ExportProgress& progress) {
    TextSink sink(staged);
    sink.write(byteOrderMark);
    switch (format) {
    case TableFormat::csv: writeDelimited(table, sink, ',', progress); break;
    case TableFormat::tsv: writeDelimited(table, sink, '\t', progress); break;
    case TableFormat::json: writeJsonDocument(table, sink, progress); break;
    case TableFormat::xlsx: break;
    }
    // Closed before write moves the staged file into place, so the move does not happen with the
    // sink still open.
    sink.close();
}

} // namespace

void write(const DataTable& table, TableFormat format, const std::filesystem::path& destination,
           const ExportProgress& progress) {
    StagingDirectory staging;
    const std::filesystem::path staged = staging.path() / ("export." + std::string(rawValue(format)));
    if (format == TableFormat::xlsx) {
        writeWorkbook(table, table.rowCount(), staging.path(), staged, progress);
    } else {
        writeText(table, format, staged, progress);
    }
    // Reports completion even for an empty table, as 0 of 0.
    if (progress) {
        progress(table.rowCount(), table.rowCount());
    }
    orvo::moveFileAtomically(staged, destination);
}

} // namespace lumetra::TableExport
