#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/FrequencyCounter.h"
#include "LumetraCore/table/SummaryAccumulator.h"

#include <algorithm>

namespace lumetra {

// Calls visit(i, cell) for the cell of columns[i] of every row, in row order.
template <typename Visit>
void DataTable::scanColumns(std::span<const std::size_t> columns, std::stop_token stop,
                            const std::vector<std::int64_t>* chosen, Visit&& visit) const {
    const std::size_t lastColumn =
        columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
    std::vector<std::int64_t> ascending;
    if (chosen != nullptr && !std::is_sorted(chosen->begin(), chosen->end())) {
        ascending = *chosen;
        std::sort(ascending.begin(), ascending.end());
        chosen = &ascending;
    }
    RowScanner scanner = chosen != nullptr ? RowScanner(rows, *chosen, lastColumn + 1)
                                           : RowScanner(rows, 0, lastColumn + 1);
    const std::int64_t count = chosen != nullptr ? std::ssize(*chosen) : rowCount();
    for (std::int64_t index = 0; index < count; ++index) {
        // Checked before the row is read, so a request cancelled before the call reads nothing.
        if (index % 512 == 0 && stop.stop_requested()) {
            throw OperationCancelled();
        }
        const std::vector<CellView>& cells = *scanner.next();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            visit(i, cells.at(columns[i]));
        }
    }
}

Summary DataTable::summary(std::size_t column, std::stop_token stop) const {
    const std::size_t columns[] = {column};
    return summaries(columns, std::move(stop)).front();
}

std::vector<Summary> DataTable::summaries(std::span<const std::size_t> columns,
                                          std::stop_token stop,
                                          const std::vector<std::int64_t>* chosen) const {
    std::vector<SummaryAccumulator> accumulators(columns.size());
    scanColumns(columns, std::move(stop), chosen, [&](std::size_t i, const CellView& cell) {
        if (cell.kind != Cell::Case::number) {
            return; // missing codes and texts never count
        }
        const double number = cell.number();
        if (!dictionary.variables[columns[i]].isMissing(Cell::number(number))) {
            accumulators[i].add(number); // user-missing values are left out too
        }
    });
    std::vector<Summary> results;
    results.reserve(accumulators.size());
    for (SummaryAccumulator& accumulator : accumulators) {
        results.push_back(accumulator.result());
    }
    return results;
}

std::vector<VariableStatistics>
DataTable::statistics(std::span<const std::size_t> columns, std::stop_token stop,
                      const std::vector<std::int64_t>* chosen) const {
    std::vector<SummaryAccumulator> accumulators(columns.size());
    std::vector<FrequencyCounter> counters(columns.size());
    scanColumns(columns, std::move(stop), chosen, [&](std::size_t i, const CellView& cell) {
        if (cell.kind != Cell::Case::number) {
            counters[i].addText(cell.kind, cell.text);
            return;
        }
        const double number = cell.number(); // parsed once for both
        counters[i].addNumber(number);
        if (!dictionary.variables[columns[i]].isMissing(Cell::number(number))) {
            accumulators[i].add(number);
        }
    });
    std::vector<VariableStatistics> results;
    results.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        results.push_back(
            {accumulators[i].result(), counters[i].result(dictionary.variables[columns[i]])});
    }
    return results;
}

} // namespace lumetra
