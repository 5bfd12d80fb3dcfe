#include "LumetraCore/table/TableFromReport.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "OrvoKit/OrvoError.h"

namespace lumetra {

std::shared_ptr<const DataTable> tableFromReport(std::string source, ReaderReport report,
                                                 RowSpool spool,
                                                 std::optional<FileIdentity> sourceFile,
                                                 std::string encoding, LabelCatalog catalog) {
    if (report.dictionary.variables.size() != report.dictionary.sets.size() || !report.rowCount ||
        *report.rowCount != report.recordEnds.size()) {
        throw orvo::OrvoError("The helper's report is incomplete.");
    }
    spool.adoptRecordEnds(std::move(report.recordEnds));
    if (!report.cellCheckpoints.empty()) {
        const std::size_t variables = report.dictionary.variables.size();
        spool.adoptCellCheckpoints(
            helperProtocol::cellCheckpointStride,
            variables == 0 ? 0 : (variables - 1) / helperProtocol::cellCheckpointStride,
            std::move(report.cellCheckpoints));
    }
    return std::make_shared<const DataTable>(
        std::move(source), std::move(report.dictionary), std::move(spool), sourceFile,
        TextDecoding{std::move(encoding), report.replacedBytes}, std::move(catalog));
}

} // namespace lumetra
