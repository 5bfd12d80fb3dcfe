#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/SummaryAccumulator.h"

namespace lumetra {

Summary DataTable::summary(std::size_t column, std::stop_token stop) const {
    const std::size_t columns[] = {column};
    return summaries(columns, std::move(stop)).front();
}

std::vector<Summary> DataTable::summaries(std::span<const std::size_t> columns,
                                          std::stop_token stop) const {
    std::vector<SummaryAccumulator> accumulators(columns.size());
    RowScanner scanner(rows);
    for (std::int64_t index = 0; index < rowCount(); ++index) {
        // Checked before the row is read, so a request cancelled before the call reads nothing.
        if (index % 512 == 0 && stop.stop_requested()) {
            throw OperationCancelled();
        }
        const std::vector<CellView>& cells = *scanner.next();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const CellView& cell = cells.at(columns[i]);
            if (cell.kind != Cell::Case::number) {
                continue; // missing codes and texts never count
            }
            const double number = cell.number();
            if (dictionary.variables[columns[i]].isMissing(Cell::number(number))) {
                continue; // user-missing
            }
            accumulators[i].add(number);
        }
    }
    std::vector<Summary> results;
    results.reserve(accumulators.size());
    for (SummaryAccumulator& accumulator : accumulators) {
        results.push_back(accumulator.result());
    }
    return results;
}

} // namespace lumetra
