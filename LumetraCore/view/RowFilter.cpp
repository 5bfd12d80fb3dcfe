/*
 * Scans the table from the first row and collects the indexes of rows that match the condition,
 * checking for cancellation and reporting progress along the way.
 */
#include "LumetraCore/view/RowFilter.h"

#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"

namespace lumetra {

std::vector<std::int64_t> filterRows(const DataTable& table, const RowCondition& condition,
                                     std::stop_token stop, const ProgressObserver& progress) {
    std::vector<std::int64_t> kept;
    const std::int64_t rows = table.rowCount();
    // At least one column is requested, even when the condition reads none.
    RowScanner scanner(table.spool(), 0, std::max<std::size_t>(condition.columnsRead(), 1));
    for (std::int64_t index = 0; index < rows; ++index) {
        // The masks pick every 4096th row for the stop check and every 65536th for progress,
        // starting at row 0.
        if ((index & 4095) == 0) {
            if (stop.stop_requested()) {
                throw OperationCancelled();
            }
            if (progress && (index & 65535) == 0) {
                progress(
                    Progress::ofFraction(static_cast<double>(index) / static_cast<double>(rows)));
            }
        }
        if (condition.matches(*scanner.next())) {
            kept.push_back(index);
        }
    }
    kept.shrink_to_fit();
    return kept;
}

} // namespace lumetra
