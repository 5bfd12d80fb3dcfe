/*
 * Scans a table's rows in order and puts each to a condition. One loop does the reading,
 * cancelling and progress, and hands each answer to a callback that decides whether to go on:
 * collecting the matches runs to the end, while checking that every row matches stops at the first
 * that does not.
 */
#include "LumetraCore/view/RowFilter.h"

#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"

namespace lumetra {

namespace {

// Tells `satisfied` of each row whether it satisfies the condition, until it returns false.
template <typename Satisfied>
void testRows(const DataTable& table, const RowCondition& condition, std::stop_token stop,
              const ProgressObserver& progress, Satisfied&& satisfied) {
    const std::int64_t rows = table.rowCount();
    // A condition that reads no column still asks the scanner for one.
    RowScanner scanner(table.spool(), 0, std::max<std::size_t>(condition.columnsRead(), 1));
    for (std::int64_t index = 0; index < rows; ++index) {
        // Stop is looked at every 4096 rows, beginning with row 0, and progress told every 65536.
        // The second number must stay a multiple of the first, as its test is nested here.
        if ((index & 4095) == 0) {
            if (stop.stop_requested()) {
                throw OperationCancelled();
            }
            if (progress && (index & 65535) == 0) {
                progress(
                    Progress::ofFraction(static_cast<double>(index) / static_cast<double>(rows)));
            }
        }
        if (!satisfied(index, condition.matches(*scanner.next()))) {
            return;
        }
    }
}

} // namespace

std::vector<std::int64_t> filterRows(const DataTable& table, const RowCondition& condition,
                                     std::stop_token stop, const ProgressObserver& progress) {
    std::vector<std::int64_t> kept;
    testRows(table, condition, std::move(stop), progress, [&kept](std::int64_t index, bool yes) {
        if (yes) {
            kept.push_back(index);
        }
        return true;
    });
    kept.shrink_to_fit();
    return kept;
}

bool everyRowSatisfies(const DataTable& table, const RowCondition& condition,
                       std::stop_token stop) {
    bool every = true;
    testRows(table, condition, std::move(stop), {}, [&every](std::int64_t, bool yes) {
        // Overwriting is enough, since the first no ends the scan and stays the last answer. A
        // table of no rows gives true.
        every = yes;
        return yes;
    });
    return every;
}

} // namespace lumetra
