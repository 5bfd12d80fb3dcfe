/*
 * Sorts rows by several keys without moving any row data. One pass over the table copies each
 * key's values into its own column store, then an array of positions is sorted by comparing those
 * stores key by key, and the positions are finally turned into row numbers. Position i means the
 * i-th row read, in every store and in the row list alike, so each store must receive exactly one
 * entry per row.
 */
#include "LumetraCore/view/RowSort.h"

#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"

#include <algorithm>
#include <string_view>

namespace lumetra {

namespace {

// One key's values for every row sorted. A row's rank puts values before missing ones and,
// with labels shown, labelled values (by label) before the rest (by value).
class KeyColumn {
public:
    // The numeric order of the ranks is the sort order, since compare tests them with less-than.
    enum Rank : std::uint8_t { label = 0, value = 1, missing = 2 };

    KeyColumn(const Variable& variable, SortKey key, Presentation presentation, std::size_t rows)
        : variable(variable), key(key), isText(!variable.isNumeric()),
          byLabel(presentation.valueLabels && !variable.labels.empty() && !isText) {
        ranks.reserve(rows);
        if (isText || byLabel) {
            textEnds.reserve(rows + 1);
            textEnds.push_back(0);
        }
        if (!isText) {
            numbers.reserve(rows);
        }
    }

    // Stores one row's value. It must be called once per row in reading order, and a missing value
    // still adds an entry so that later rows keep their index.
    void add(const CellView& cell) {
        Rank rank = missing;
        double number = 0;
        std::string_view text;
        if (isText) {
            // Checking for ranges first avoids building a cell, and copying the text, when the
            // variable declares none.
            if (cell.kind == Cell::Case::text &&
                (variable.ranges.empty() ||
                 !variable.isMissing(Cell::text(std::string(cell.text))))) {
                rank = value;
                text = cell.text;
            }
        } else if (cell.kind == Cell::Case::number) {
            number = cell.number();
            if (variable.ranges.empty() || !variable.isMissing(Cell::number(number))) {
                rank = value;
                if (byLabel) {
                    char buffer[maxNumberTextLength];
                    // Labels are looked up by the number's display text, so the number is
                    // formatted before the search.
                    const auto found =
                        variable.labels.find(std::string(cell.numberDisplayText(buffer)));
                    if (found != variable.labels.end()) {
                        rank = label;
                        text = found->second;
                    }
                }
            }
        }
        ranks.push_back(rank);
        if (!isText) {
            numbers.push_back(number);
        }
        // textEnds is non-empty exactly when this key stores text. A row without text adds an
        // empty piece, which keeps the offsets in step with the rows.
        if (!textEnds.empty()) {
            texts.append(text);
            textEnds.push_back(texts.size());
        }
    }

    // -1, 0 or 1 as row a comes before, with or after row b under this key.
    int compare(std::size_t a, std::size_t b) const {
        // Ranks are settled before the direction is applied, so a descending sort reverses the
        // order within a rank but keeps labelled values first and missing ones last.
        if (ranks[a] != ranks[b]) {
            return ranks[a] < ranks[b] ? -1 : 1; // missing last, whichever the direction
        }
        int order = 0;
        if (ranks[a] == missing) {
            return 0;
        }
        if (ranks[a] == label || isText) {
            const int c = textAt(a).compare(textAt(b));
            order = c < 0 ? -1 : c > 0 ? 1 : 0;
        } else {
            order = numbers[a] < numbers[b] ? -1 : numbers[b] < numbers[a] ? 1 : 0;
        }
        return key.descending ? -order : order;
    }

private:
    std::string_view textAt(std::size_t row) const {
        // Row r runs from textEnds[r] to textEnds[r + 1], which is why the list starts with a 0.
        // After North and East it holds 0, 5, 9, and row 1 is the four bytes from 5.
        return std::string_view(texts).substr(textEnds[row], textEnds[row + 1] - textEnds[row]);
    }

    // Held by reference, so the table's variables must outlive the sort.
    const Variable& variable;
    SortKey key;
    bool isText;
    bool byLabel;
    std::vector<std::uint8_t> ranks;
    std::vector<double> numbers;
    std::string texts;
    std::vector<std::uint64_t> textEnds;
};

// Position is the integer type of the array being sorted; the narrower one takes half the memory.
template <typename Position>
std::vector<std::int64_t> ordered(const std::vector<KeyColumn>& columns, std::size_t count,
                                  const std::optional<std::vector<std::int64_t>>& rows) {
    std::vector<Position> positions(count);
    for (std::size_t i = 0; i < count; ++i) {
        positions[i] = static_cast<Position>(i);
    }
    // Ties go by position, the file's order: as stable as a stable sort, and quicker.
    std::sort(positions.begin(), positions.end(), [&](Position a, Position b) {
        for (const KeyColumn& column : columns) {
            // The first key that tells the rows apart decides, and later keys are looked at only
            // on a tie.
            if (const int order = column.compare(a, b)) {
                return order < 0;
            }
        }
        return a < b;
    });
    std::vector<std::int64_t> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        // With a row list, a position is an index into that list and not a row number. If rows is
        // 7, 2, 9 and position 2 sorts first, the result starts with 9.
        result[i] = rows ? (*rows)[positions[i]] : static_cast<std::int64_t>(positions[i]);
    }
    return result;
}

} // namespace

std::vector<std::int64_t> sortRows(const DataTable& table,
                                   const std::optional<std::vector<std::int64_t>>& rows,
                                   std::span<const SortKey> keys, Presentation presentation,
                                   std::stop_token stop, const ProgressObserver& progress) {
    const std::size_t count = rows ? rows->size() : static_cast<std::size_t>(table.rowCount());
    std::vector<KeyColumn> columns;
    std::size_t lastColumn = 0;
    for (const SortKey& key : keys) {
        // The at call throws for a key whose column the table does not have.
        columns.emplace_back(table.variables().at(key.column), key, presentation, count);
        lastColumn = std::max(lastColumn, key.column);
    }
    // Cells are decoded only up to the furthest key column. With a row list, just those rows are
    // read, in the list's order.
    RowScanner scanner = rows ? RowScanner(table.spool(), std::span(*rows), lastColumn + 1)
                              : RowScanner(table.spool(), 0, lastColumn + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if ((i & 4095) == 0) {
            if (stop.stop_requested()) {
                throw OperationCancelled();
            }
            if (progress && (i & 65535) == 0) {
                // The read is most of the work; the sort itself takes the last tenth.
                progress(Progress::ofFraction(0.9 * static_cast<double>(i) /
                                              static_cast<double>(count)));
            }
        }
        const std::vector<CellView>& cells = *scanner.next();
        for (std::size_t k = 0; k < keys.size(); ++k) {
            columns[k].add(cells[keys[k].column]);
        }
    }
    // This is the last chance to cancel, as the sort that follows does not look at stop.
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    // Positions run up to count - 1, so 32 bits are enough up to this limit.
    return count <= UINT32_MAX ? ordered<std::uint32_t>(columns, count, rows)
                               : ordered<std::uint64_t>(columns, count, rows);
}

} // namespace lumetra
