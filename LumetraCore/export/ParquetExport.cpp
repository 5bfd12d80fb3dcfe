/*
 * Streams the chosen rows into a Parquet file, one cell per column at a time. The plan fixes the
 * schema the file writer starts with, the scanner then feeds each row through the plan's columns,
 * and finished bytes leave through the text sink. The missing-code metadata and the report read
 * counters that the columns raise during the row loop, so both come after it.
 */
#include "LumetraCore/export/ParquetExport.h"

#include "LumetraCore/export/ParquetColumns.h"
#include "LumetraCore/parquet/ParquetFileWriter.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/TableDescription.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

namespace lumetra {

void writeParquet(const ExportJob& job) {
    const ExportColumns& columns = job.columns;
    // Checked before the output is opened, so an export without columns fails without starting a
    // file.
    if (columns.indices().empty()) {
        throw orvo::OrvoError("A Parquet file needs at least one column, and " +
                              orvo::quotedFileName(columns.table().source()) +
                              " has no variables to write.");
    }
    const ParquetOptions options = optionsOr<ParquetOptions>(job.options);
    ParquetPlan plan = planParquet(columns, options.missingCodeColumns);
    TextSink sink = job.openTextOutput();
    // The writer's callback holds a reference to the sink, so the sink is declared first and
    // outlives it.
    parquet::ParquetFileWriter file(
        [&sink](std::string_view bytes) {
            sink.pending().append(bytes);
            sink.flushIfFull();
        },
        plan.schema, options.compression);

    const DataTable& table = columns.table();
    RowScanner scanner = columns.rowOrder() != nullptr
                             ? RowScanner(table.spool(), *columns.rowOrder())
                             : RowScanner(table.spool());
    while (const std::vector<CellView>* cells = scanner.next()) {
        // A row from the scanner is indexed by table column, the file by schema position; the two
        // differ when only some variables are exported.
        for (std::size_t i = 0; i < plan.columns.size(); ++i) {
            ParquetColumn& column = plan.columns[i];
            const int codes = plan.codeColumns[i];
            column.add((*cells)[column.tableColumn()], file.column(i),
                       codes >= 0 ? &file.column(static_cast<std::size_t>(codes)) : nullptr);
        }
        file.endRow();
        job.rows.rowWritten(scanner.rowsRead());
    }
    // The dictionary of what is written: the variables chosen, the rows that met a condition.
    parquet::KeyValues metadata = {
        {"lumetra.dictionary",
         tableDescriptionJson(table, columns.indices(), job.rows.rowCount())}};
    const std::string missing = missingCodesJson(plan);
    if (missing != "{}") {
        metadata.emplace_back("lumetra.missing", missing);
    }
    // Finishing still sends bytes through the sink, so the sink is closed afterwards.
    file.finish(metadata, "Lumetra");
    sink.close();
    if (job.report != nullptr) {
        *job.report = parquetReport(columns, plan);
    }
}

} // namespace lumetra
