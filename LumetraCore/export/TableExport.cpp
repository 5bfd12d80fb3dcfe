#include "LumetraCore/export/TableExport.h"

#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/export/StagingDirectory.h"
#include "OrvoKit/AtomicFile.h"

namespace lumetra::TableExport {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

void write(const DataTable& table, TableFormat format, const std::filesystem::path& destination,
           const ProgressObserver& progress, std::stop_token stop) {
    const ExportFormatModule& module = exportFormatModule(format);
    RowProgress rows(table.rowCount(), progress, std::move(stop));
    StagingDirectory staging;
    const ExportJob job{.table = table,
                        .file = staging.path() / ("export." + std::string(module.extension)),
                        .stagingDirectory = staging.path(),
                        .textPreamble = module.byteOrderMark ? byteOrderMark : std::string_view(),
                        .rows = rows};
    module.write(job);
    rows.finished();
    orvo::moveFileAtomically(job.file, destination);
}

} // namespace lumetra::TableExport
