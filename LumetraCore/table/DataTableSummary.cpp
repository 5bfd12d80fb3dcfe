/*
 * Computes summaries, frequency tables and chart data for chosen columns in one pass over the
 * spooled rows. scanRows drives the pass in ascending row order and handles cancelling and
 * progress; scanColumns builds on it, works out the row's weight, and hands either the single
 * cells or the whole skipped row to the callbacks of summaries and statistics. Those callbacks
 * feed accumulators and counters that are indexed by position in columns, not by column number.
 * After the pass, statistics finishes the columns independently of one another, on several threads
 * when the table is large.
 */
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/FrequencyCounter.h"
#include "LumetraCore/table/RowWeight.h"
#include "LumetraCore/table/SummaryAccumulator.h"
#include "LumetraCore/table/VariableDistribution.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>

namespace lumetra {

// Calls visitRow(cells) for the cells of every row (or of the chosen ones) up to lastColumn, in
// row order.
template <typename VisitRow>
void DataTable::scanRows(std::size_t lastColumn, std::stop_token stop,
                         const std::vector<std::int64_t>* chosen, VisitRow&& visitRow,
                         const ProgressObserver& progress) const {
    // Declared at function level because chosen points to it for the rest of the scan. Chosen rows
    // {5, 2, 9} are visited as 2, 5, 9: floating-point sums depend on the order of adding, so a
    // sorted view would otherwise give slightly different figures. Rows already in ascending order
    // are used without a copy, and repeated rows stay repeated.
    std::vector<std::int64_t> ascending;
    if (chosen != nullptr && !std::is_sorted(chosen->begin(), chosen->end())) {
        ascending = *chosen;
        std::sort(ascending.begin(), ascending.end());
        chosen = &ascending;
    }
    // lastColumn is an index and the scanner takes a number of cells, hence the + 1: a last column
    // of 4 means 5 cells.
    RowScanner scanner = chosen != nullptr ? RowScanner(rows, *chosen, lastColumn + 1)
                                           : RowScanner(rows, 0, lastColumn + 1);
    // The loop calls next() exactly this many times and dereferences the result without a test, so
    // the count must match the rows the scanner was given.
    const std::int64_t count = chosen != nullptr ? std::ssize(*chosen) : rowCount();
    for (std::int64_t index = 0; index < count; ++index) {
        // Checked before the row is read, so a request cancelled before the call reads nothing.
        if (index % 512 == 0 && stop.stop_requested()) {
            throw OperationCancelled();
        }
        // For 200,000 rows the observer hears at rows 65536, 131072 and 196608, the first time
        // with a fraction of about 0.33. There is no call at the start or at completion, and a
        // table of 65,536 rows or fewer reports nothing.
        if (index % 65536 == 0 && index > 0 && progress) {
            progress(Progress::counted(static_cast<double>(index) / static_cast<double>(count),
                                       index, count));
        }
        visitRow(*scanner.next());
    }
}

// Calls visit(i, cell, rowWeight) for the cell of columns[i] of every row, rowWeight being the
// row's weight when weighted; a weighted row without a usable weight calls skip(cells) instead.
template <typename Visit, typename Skip>
void DataTable::scanColumns(std::span<const std::size_t> columns, std::stop_token stop,
                            const std::vector<std::int64_t>* chosen,
                            std::optional<std::size_t> weight, Visit&& visit, Skip&& skip,
                            const ProgressObserver& progress) const {
    std::size_t lastColumn =
        columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
    // The weight's cell has to be decoded too: for columns {2, 5} and weight 9 the scan must reach
    // column 9, or cells.at(*weight) would throw.
    if (weight) {
        lastColumn = std::max(lastColumn, *weight);
    }
    scanRows(
        lastColumn, std::move(stop), chosen,
        [&](const std::vector<CellView>& cells) {
            // Stays empty when no weight was asked for, which is how the callbacks tell an
            // unweighted pass from a weight of 1.
            std::optional<double> rowWeight;
            if (weight) {
                rowWeight = usableWeight(cells.at(*weight), dictionary.variables[*weight]);
                // A row without a usable weight is left out for all the columns at once; skip gets
                // its cells so that the callbacks can still account for it.
                if (!rowWeight) {
                    skip(cells);
                    return;
                }
            }
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // The callback gets the position i, and must go through columns[i] to find the
                // variable.
                visit(i, cells.at(columns[i]), rowWeight);
            }
        },
        progress);
}

// Here column is the variable's index in the table, not a position in a columns list. The skip
// callbacks use it to tell an accumulator which number an unweighted row would have given, or that
// it would have given none.
std::optional<double> DataTable::validNumber(const CellView& cell, std::size_t column) const {
    if (cell.kind != Cell::Case::number) {
        return std::nullopt;
    }
    const double number = cell.number();
    return dictionary.variables[column].isMissing(Cell::number(number)) ? std::nullopt
                                                                        : std::optional(number);
}

// Takes the same path as several columns, so a figure asked for alone equals the one from a larger
// request. One column gives one result, so front() has something to return.
Summary DataTable::summary(std::size_t column, std::stop_token stop) const {
    const std::size_t columns[] = {column};
    return summaries(columns, std::move(stop)).front();
}

std::vector<Summary> DataTable::summaries(std::span<const std::size_t> columns,
                                          std::stop_token stop,
                                          const std::vector<std::int64_t>* chosen,
                                          std::optional<std::size_t> weight) const {
    // One accumulator per entry of columns, in the same order as the results; a column listed
    // twice is simply accumulated twice.
    std::vector<SummaryAccumulator> accumulators(columns.size());
    scanColumns(
        columns, std::move(stop), chosen, weight,
        [&](std::size_t i, const CellView& cell, std::optional<double> rowWeight) {
            if (cell.kind != Cell::Case::number) {
                return; // missing codes and texts never count
            }
            const double number = cell.number();
            if (!dictionary.variables[columns[i]].isMissing(Cell::number(number))) {
                accumulators[i].add(number, rowWeight); // user-missing values are left out too
            }
        },
        [&](const std::vector<CellView>& cells) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                accumulators[i].skipUnweighted(validNumber(cells.at(columns[i]), columns[i]));
            }
        });
    std::vector<Summary> results;
    results.reserve(accumulators.size());
    for (SummaryAccumulator& accumulator : accumulators) {
        results.push_back(accumulator.result());
    }
    return results;
}

std::vector<VariableStatistics> DataTable::statistics(std::span<const std::size_t> columns,
                                                      std::stop_token stop,
                                                      const std::vector<std::int64_t>* chosen,
                                                      std::optional<std::size_t> weight,
                                                      const ProgressObserver& progress) const {
    std::vector<SummaryAccumulator> accumulators(columns.size());
    std::vector<FrequencyCounter> counters(columns.size());
    // The missing values alone, counted even where a column has too many values to count: a
    // chart draws each code whatever the valid values are.
    std::vector<FrequencyCounter> missingCounters(columns.size());
    // The counters are switched to weighted counting before the pass, so that the first value
    // already meets the right mode.
    if (weight) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            counters[i].weigh();
            missingCounters[i].weigh();
        }
    }
    scanColumns(
        columns, std::move(stop), chosen, weight,
        [&](std::size_t i, const CellView& cell, std::optional<double> rowWeight) {
            const Variable& variable = dictionary.variables[columns[i]];
            if (cell.kind != Cell::Case::number) {
                // An unweighted row counts as 1. The kind is passed along with the text because
                // missing codes and ordinary texts both arrive here.
                counters[i].addText(cell.kind, cell.text, rowWeight.value_or(1));
                // A missing code needs no further test. For a text, isMissing needs an owned Cell,
                // so the string is built only when the variable has ranges at all; otherwise a
                // long text column would cost a copy per row.
                if (cell.kind == Cell::Case::missing ||
                    (!variable.ranges.empty() &&
                     variable.isMissing(Cell::text(std::string(cell.text))))) {
                    missingCounters[i].addText(cell.kind, cell.text, rowWeight.value_or(1));
                }
                return;
            }
            const double number = cell.number(); // parsed once for both
            // The frequency counter takes all numbers, while the accumulator and the missing
            // counter share them out. If 99 is user-missing, the values 1, 2, 99 put three numbers
            // in the counter, 1 and 2 in the accumulator and 99 in the missing counter.
            counters[i].addNumber(number, rowWeight.value_or(1));
            if (!variable.isMissing(Cell::number(number))) {
                accumulators[i].add(number, rowWeight);
            } else {
                missingCounters[i].addNumber(number, rowWeight.value_or(1));
            }
        },
        [&](const std::vector<CellView>& cells) {
            // The accumulator is told a number only where it is valid for the variable; the
            // frequency counter gets the cell as it stands.
            for (std::size_t i = 0; i < columns.size(); ++i) {
                accumulators[i].skipUnweighted(validNumber(cells.at(columns[i]), columns[i]));
                counters[i].skipUnweighted(cells.at(columns[i]));
            }
        },
        progress);
    // Sized before any worker starts, so that each writes its own element and the vector never
    // moves; no lock is needed.
    std::vector<VariableStatistics> results(columns.size());
    const auto finish = [&](std::size_t i) {
        const Variable& variable = dictionary.variables[columns[i]];
        // The distribution starts empty because it is drawn from the frequencies made in this same
        // line.
        VariableStatistics statistics{accumulators[i].result(), counters[i].result(variable), {}};
        const Frequencies missing = missingCounters[i].result(variable);
        // A reference, not a copy: whatever the chart needs from numbers must be read before
        // accumulators[i] is reset below.
        const SummaryAccumulator& numbers = accumulators[i];
        const std::vector<FrequencyRow> manyTexts = counters[i].countedTexts(variable);
        statistics.distribution =
            distributionOf({variable, statistics.frequencies, missing, numbers.resultValues(),
                            numbers.resultWeights(), weight.has_value(), numbers.lowerQuartile(),
                            numbers.upperQuartile(), &manyTexts});
        accumulators[i] = {}; // a wide table's values go as soon as they are drawn
        results[i] = std::move(statistics);
    };
    // Each column's order statistics and chart are its own: with many columns of many rows,
    // they are found on every core there is. The figures are the same either way.
    const std::size_t workers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), columns.size());
    // With 8 cores and 3 columns there are 3 workers; a single column is finished on the calling
    // thread. hardware_concurrency may return 0, which the max turns into 1. The row test looks at
    // the whole table, even when only some rows were chosen.
    const bool worthThreads = workers > 1 && rowCount() >= 65536;
    if (!worthThreads) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            finish(i);
        }
        return results;
    }
    // Hands out column positions: the atomic next++ gives no position twice, and a worker that
    // meets quick columns simply takes more of them.
    std::atomic<std::size_t> next{0};
    // Declared after everything the workers capture by reference, so it is destroyed first. A
    // future from std::async waits for its task in its destructor, so if a launch or a get()
    // throws, the remaining workers end before next, accumulators and results go away.
    std::vector<std::future<void>> running;
    for (std::size_t w = 0; w < workers; ++w) {
        running.push_back(std::async(std::launch::async, [&] {
            // Each worker that runs to the end draws one position past the last column and stops
            // there, so next finishes above columns.size().
            for (std::size_t i = next++; i < columns.size(); i = next++) {
                finish(i);
            }
        }));
    }
    // Results may be read only after this loop, since get() is what waits for a worker's writes.
    for (auto& worker : running) {
        worker.get(); // an exception (no memory) comes out here, after every worker ended
    }
    return results;
}

} // namespace lumetra
