/*
 * Checks a helper's report, then joins it with the spool of its rows into one shared, read-only
 * DataTable. The checks on counts, on the condition and on the file's row count come before
 * anything goes into the spool, so a report that fails throws with no table made. The report's
 * vectors are moved rather than copied, so each must be checked before its move.
 */
#include "LumetraCore/table/TableFromReport.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "OrvoKit/OrvoError.h"

#include <limits>

namespace lumetra {

std::shared_ptr<const DataTable> tableFromReport(std::string source, ReaderReport report,
                                                 RowSpool spool,
                                                 std::optional<FileIdentity> sourceFile,
                                                 std::string encoding, LabelCatalog catalog,
                                                 std::string conditionAtRead) {
    if (report.dictionary.variables.size() != report.dictionary.sets.size() || !report.rowCount ||
        *report.rowCount != report.recordEnds.size()) {
        throw orvo::OrvoError("The helper's report is incomplete.");
    }
    // Rows told by their numbers in the file when, and only when, a condition chose them.
    if (conditionAtRead.empty() != !report.fileRowCount ||
        (conditionAtRead.empty() && !report.chosenRows.empty())) {
        throw orvo::OrvoError("The helper's report is incomplete.");
    }
    RowsAtRead chosen;
    if (!conditionAtRead.empty()) {
        // The file's row count is held signed from here on: a larger one would not survive the
        // cast below.
        constexpr std::uint64_t mostRows = std::numeric_limits<std::int64_t>::max();
        if (*report.fileRowCount > mostRows) {
            throw orvo::OrvoError("The helper's report is incomplete.");
        }
        chosen = {std::move(conditionAtRead), static_cast<std::int64_t>(*report.fileRowCount),
                  std::move(report.chosenRows)};
    }
    spool.adoptRecordEnds(std::move(report.recordEnds));
    if (!report.cellCheckpoints.empty()) {
        const std::size_t variables = report.dictionary.variables.size();
        // The first cell of a row needs no checkpoint: with a stride of s, s variables give 0 a
        // row and s + 1 give 1. Zero variables are handled apart, since variables - 1 would wrap
        // round.
        spool.adoptCellCheckpoints(
            helperProtocol::cellCheckpointStride,
            variables == 0 ? 0 : (variables - 1) / helperProtocol::cellCheckpointStride,
            std::move(report.cellCheckpoints));
    }
    return std::make_shared<const DataTable>(
        std::move(source), std::move(report.dictionary), std::move(spool), sourceFile,
        TextDecoding{std::move(encoding), report.replacedBytes}, std::move(catalog),
        std::move(chosen));
}

} // namespace lumetra
