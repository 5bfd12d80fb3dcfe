/*
 * Compares the cells of two tables, pairing rows by position or by key variables, and fills a
 * result with full counts and a limited number of examples. The dictionary comparison has to come
 * first, because its index pairs decide which columns are compared. Without a key, both spools are
 * scanned in step. With one, each table is first read into a sorted list of keys, a merge of the
 * two lists finds matched, unmatched and repeated keys, and a second scan reads the matched rows.
 * The loops that read rows check for a stop request and end with an exception.
 */
#include "LumetraCore/compare/RowComparison.h"

#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace lumetra {

namespace {

// One compared variable: where it is in each table, and how its numbers are equal.
struct ColumnPair {
    std::size_t a = 0;
    std::size_t b = 0;
    // Set when either side stores the variable as Float32, since a value that went through a
    // 4-byte float rarely equals its 8-byte original exactly.
    bool asFloat32 = false;
    std::size_t result = 0; // its place in TableComparison::variables
    // Dates of two packages count from other epochs in other units: A's are moved into B's
    // terms before they are compared. Each side's dates are shown as dates.
    std::optional<DateConversion> intoB;
    DateDisplay datesA;
    DateDisplay datesB;
};

std::string cellText(const CellView& cell) {
    if (cell.kind != Cell::Case::number) {
        return std::string(cell.text);
    }
    // The number is written with the help of this local buffer, so the result is copied into a
    // string before the function returns.
    char buffer[maxNumberTextLength];
    return std::string(cell.numberDisplayText(buffer));
}

// A cell as a reviewer reads it: a date as its date.
std::string shownCell(const CellView& cell, DateDisplay dates) {
    if (cell.kind == Cell::Case::number && dates.isDate()) {
        // Where dateText gives no date for the number, the plain number is shown instead.
        if (auto date = dateText(cell.number(), dates)) {
            return *date;
        }
    }
    return cellText(cell);
}

bool equalNumbers(double x, double y, bool asFloat32, const ComparisonOptions& options) {
    // Equal infinities must be caught here, as their difference is NaN and would fail the
    // tolerance tests below. NaN needs its own test because it does not equal itself.
    if (x == y || (std::isnan(x) && std::isnan(y))) {
        return true;
    }
    // 0.1 kept as a float and widened again is about 0.10000000149, which differs from the double
    // 0.1, yet both round to the same float.
    if (asFloat32 && static_cast<float>(x) == static_cast<float>(y)) {
        return true;
    }
    const double difference = std::abs(x - y);
    // Passing either tolerance is enough. With a relative tolerance of 0.001, 1000 and 1000.5 are
    // equal, since 0.5 is below 1.0005. If just one side is NaN, the difference is NaN, both tests
    // fail and the numbers differ.
    return difference <= options.tolerance ||
           difference <= options.relativeTolerance * std::max(std::abs(x), std::abs(y));
}

bool equalCells(const CellView& x, const CellView& y, const ColumnPair& pair,
                const ComparisonOptions& options) {
    // A missing cell therefore differs from any number or text. Two missing cells go on to the
    // text comparison, which compares their codes.
    if (x.kind != y.kind) {
        return false;
    }
    if (x.kind != Cell::Case::number) {
        return x.text == y.text;
    }
    // A's number is converted before the comparison, so the tolerances apply in B's units.
    const double fromA = pair.intoB ? pair.intoB->apply(x.number()) : x.number();
    return equalNumbers(fromA, y.number(), pair.asFloat32, options);
}

void checkStop(std::int64_t row, const std::stop_token& stop) {
    // The token is looked at once in 4096 rows, to keep the loops cheap. Row 0 is included, so a
    // stop requested beforehand takes effect before a row is read.
    if (row % 4096 == 0 && stop.stop_requested()) {
        throw OperationCancelled();
    }
}

// The key's text of a row: its cells' texts, joined by a separator no text of a key holds.
std::string keyOf(const std::vector<CellView>& cells, const std::vector<std::size_t>& columns) {
    // Joins the parts just as listKeys does, so a row's key reads the same in a cell difference as
    // in the lists of unmatched rows.
    std::string key;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        key += i > 0 ? "\x1f" : "";
        key += cellText(cells.at(columns[i]));
    }
    return key;
}

std::string shownKey(std::string key) {
    // For display alone: a key of 12 and B is shown as "12,B". Matching works on the text with the
    // separator still in it.
    std::replace(key.begin(), key.end(), '\x1f', ',');
    return key;
}

std::vector<std::size_t> keyColumns(const DataTable& table, const std::vector<std::string>& names) {
    std::vector<std::size_t> columns;
    // The columns come out in the order of the names, so the same position in A's and B's lists
    // means the same part of the key.
    for (const std::string& name : names) {
        // An exact match is tried first, so a table that holds both "id" and "ID" gives the one
        // that was asked for.
        auto found = std::find_if(table.variables().begin(), table.variables().end(),
                                  [&](const Variable& variable) { return variable.name == name; });
        if (found == table.variables().end()) {
            // SPSS's names ignore case: "ID" names the variable "id".
            found = std::find_if(table.variables().begin(), table.variables().end(),
                                 [&](const Variable& variable) {
                                     return sameNameIgnoringCase(variable.name, name);
                                 });
        }
        if (found == table.variables().end()) {
            throw orvo::OrvoError("The key variable \u201C" + name + "\u201D is not in " +
                                      orvo::quotedFileName(table.source()) + ".",
                                  table.source());
        }
        columns.push_back(static_cast<std::size_t>(found - table.variables().begin()));
    }
    return columns;
}

// Every row's key, read with only the key's columns made: the keys' texts one after another in
// one buffer, and an entry per row sorted by the key's hash and text, so that equal keys stand
// together. A million keys take some 40 MB, where a hash map of strings took 230.
struct KeyEntry {
    std::uint64_t hash = 0;
    std::int64_t row = 0;
    // A place in the shared buffer and not a view, because the buffer may move in memory as it
    // grows.
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct KeyList {
    std::string texts;
    std::vector<KeyEntry> entries;
    std::vector<std::int64_t> missingRows; // rows whose key holds a missing value

    std::string_view text(const KeyEntry& entry) const {
        return std::string_view(texts).substr(entry.offset, entry.length);
    }
    // -1, 0 or 1 as entry's key stands before, with or after other's (of another list).
    int order(const KeyEntry& entry, const KeyList& others, const KeyEntry& other) const {
        // The hash decides most comparisons without touching the texts, and the texts settle equal
        // hashes, so a collision does not merge two keys. The order is not alphabetical; it just
        // has to be the same in both lists for the merge to work.
        if (entry.hash != other.hash) {
            return entry.hash < other.hash ? -1 : 1;
        }
        const int byText = text(entry).compare(others.text(other));
        return byText < 0 ? -1 : byText > 0 ? 1 : 0;
    }
};

KeyList listKeys(const DataTable& table, const std::vector<std::size_t>& columns,
                 const std::stop_token& stop) {
    KeyList keys;
    keys.entries.reserve(static_cast<std::size_t>(table.rowCount()));
    // The scan reaches up to the last key column: key columns 0 and 7 give a limit of 8. The list
    // must not be empty, as the largest element is dereferenced; compareRows comes here only when
    // a key was given.
    const std::size_t limit = *std::max_element(columns.begin(), columns.end()) + 1;
    RowScanner scanner(table.spool(), 0, limit);
    const std::hash<std::string_view> hashOf;
    for (std::int64_t row = 0; row < table.rowCount(); ++row) {
        checkStop(row, stop);
        const std::vector<CellView>& cells = *scanner.next();
        // A missing value identifies no row: such rows are counted, never matched.
        if (std::any_of(columns.begin(), columns.end(), [&](std::size_t column) {
                return cells.at(column).kind == Cell::Case::missing;
            })) {
            keys.missingRows.push_back(row);
            continue;
        }
        // Noted before the parts are appended, so that the length can be taken from the buffer's
        // growth.
        const std::size_t offset = keys.texts.size();
        // Numbers enter the key as their display text, so the tolerances play no part in matching.
        // The separator keeps the parts apart: without it, 1 and 23 would give the same key as 12
        // and 3.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            keys.texts += i > 0 ? "\x1f" : "";
            keys.texts += cellText(cells.at(columns[i]));
        }
        const std::size_t length = keys.texts.size() - offset;
        keys.entries.push_back(
            {hashOf(std::string_view(keys.texts).substr(offset, length)), row, offset, length});
    }
    std::sort(keys.entries.begin(), keys.entries.end(), [&](const KeyEntry& x, const KeyEntry& y) {
        const int byKey = keys.order(x, keys, y);
        // Rows with the same key are put in row order, so a run starts with its earliest row, the
        // one a repeated key is filed under.
        return byKey != 0 ? byKey < 0 : x.row < y.row;
    });
    return keys;
}

// The entries from `at` on that hold the same key as the one at `at`.
std::size_t runEnd(const KeyList& keys, std::size_t at) {
    // `at` must be a valid index. The result is one past the run: for keys K, K, M a start of 0
    // gives 2.
    std::size_t end = at + 1;
    while (end < keys.entries.size() &&
           keys.order(keys.entries[end], keys, keys.entries[at]) == 0) {
        ++end;
    }
    return end;
}

void note(UnmatchedRows& rows, std::string what, std::size_t limit) {
    // The count takes in every call, while the examples stop at the limit, so a limit of 0 still
    // gives correct totals.
    ++rows.count;
    if (rows.first.size() < limit) {
        rows.first.push_back(std::move(what));
    }
}

} // namespace

std::int64_t TableComparison::differingCells() const {
    std::int64_t count = 0;
    for (const VariableDifferences& variable : variables) {
        count += variable.differing;
    }
    return count;
}

bool TableComparison::same() const {
    // Variables left uncompared because one is a number and the other a text need no test of their
    // own: the dictionary comparison has already listed their kinds as a difference.
    return dictionary.empty() && onlyInA.count == 0 && onlyInB.count == 0 &&
           duplicateKeysA.count == 0 && duplicateKeysB.count == 0 && missingKeysA.count == 0 &&
           missingKeysB.count == 0 && differingCells() == 0;
}

void compareRows(const DataTable& a, const DataTable& b, const DictionaryComparison& dictionary,
                 const ComparisonOptions& options, TableComparison& result,
                 const ProgressObserver& progress, std::stop_token stop) {
    std::vector<ColumnPair> pairs;
    // The highest column needed from each table, which bounds how far the scans read into a row.
    std::size_t lastA = 0;
    std::size_t lastB = 0;
    for (const auto& [ia, ib] : dictionary.common) {
        const Variable& va = a.variables()[ia];
        const Variable& vb = b.variables()[ib];
        if (va.isNumeric() != vb.isNumeric()) {
            // Such a variable gets no entry in result.variables, so places there can differ from
            // places in the shared pairs. That is why each pair carries its own.
            result.notCompared.push_back(va.name);
            continue;
        }
        VariableDifferences variable;
        variable.variable = va.name;
        variable.asFloat32 = va.kind == "Float32" || vb.kind == "Float32";
        ColumnPair pair;
        pair.a = ia;
        pair.b = ib;
        pair.asFloat32 = variable.asFloat32;
        // Taken before the entry is appended, so it is the index the entry is about to get.
        pair.result = result.variables.size();
        pair.datesA = dateDisplayOf(va.format, va.formatFamily);
        pair.datesB = dateDisplayOf(vb.format, vb.formatFamily);
        // Dates are converted only between packages. If no conversion is available, intoB stays
        // empty and the numbers are compared as they are.
        if (pair.datesA.isDate() && pair.datesB.isDate() &&
            sourcePackage(va) != sourcePackage(vb)) {
            pair.intoB = dateConversion(va, formatOfPackage(sourcePackage(vb)));
            variable.datesConverted = pair.intoB.has_value();
        }
        pairs.push_back(pair);
        result.variables.push_back(std::move(variable));
        lastA = std::max(lastA, ia);
        lastB = std::max(lastB, ib);
    }
    // Each pair of rows: their cells, and how they are named in what is reported.
    const auto compare = [&](const std::vector<CellView>& cellsA,
                             const std::vector<CellView>& cellsB, std::int64_t rowA,
                             std::int64_t rowB, const std::vector<std::size_t>* keyColumnsA) {
        std::optional<std::string> key; // made only for a row with a difference to show
        for (const ColumnPair& pair : pairs) {
            const CellView& x = cellsA.at(pair.a);
            const CellView& y = cellsB.at(pair.b);
            if (equalCells(x, y, pair, options)) {
                continue;
            }
            VariableDifferences& variable = result.variables[pair.result];
            // Counted before the limit is checked, so the total goes on rising once no more
            // examples are kept.
            ++variable.differing;
            if (variable.first.size() < options.limit) {
                if (!key) {
                    key = keyColumnsA != nullptr ? shownKey(keyOf(cellsA, *keyColumnsA))
                                                 : std::string();
                }
                // Rows are reported counting from 1. A's cell is shown as A holds it, even where a
                // converted value was compared.
                variable.first.push_back({rowA + 1, rowB + 1, *key, shownCell(x, pair.datesA),
                                          shownCell(y, pair.datesB)});
            }
        }
    };
    // At least 1, so the fraction below does not divide by zero when A has no rows.
    const std::int64_t total = std::max<std::int64_t>(1, a.rowCount());
    const auto tell = [&](std::int64_t done) {
        if (progress && done % 65536 == 0) {
            progress(Progress::counted(static_cast<double>(done) / static_cast<double>(total), done,
                                       total));
        }
    };

    if (options.key.empty()) {
        // With 5 rows in A and 3 in B, rows 1 to 3 are compared and the loops below report rows 4
        // and 5 as only in A.
        const std::int64_t matched = std::min(a.rowCount(), b.rowCount());
        result.matchedRows = matched;
        if (!pairs.empty()) {
            RowScanner scanA(a.spool(), 0, lastA + 1);
            RowScanner scanB(b.spool(), 0, lastB + 1);
            for (std::int64_t row = 0; row < matched; ++row) {
                checkStop(row, stop);
                tell(row);
                const std::vector<CellView>& cellsA = *scanA.next();
                // Both scanners move on once per turn, which keeps them at the same row.
                compare(cellsA, *scanB.next(), row, row, nullptr);
            }
        }
        for (std::int64_t row = matched; row < a.rowCount(); ++row) {
            note(result.onlyInA, "row " + std::to_string(row + 1), options.limit);
        }
        for (std::int64_t row = matched; row < b.rowCount(); ++row) {
            note(result.onlyInB, "row " + std::to_string(row + 1), options.limit);
        }
        return;
    }

    const std::vector<std::size_t> keyA = keyColumns(a, options.key);
    const std::vector<std::size_t> keyB = keyColumns(b, options.key);
    for (std::size_t i = 0; i < keyA.size(); ++i) {
        const Variable& va = a.variables()[keyA[i]];
        const Variable& vb = b.variables()[keyB[i]];
        // Keys are matched as text, so without this check the number 5 could match the text "5".
        if (va.isNumeric() != vb.isNumeric()) {
            throw orvo::OrvoError("The key variable \u201C" + va.name + "\u201D is " +
                                  (va.isNumeric() ? "a number" : "a text") + " in " +
                                  orvo::quotedFileName(a.source()) + " and " +
                                  (vb.isNumeric() ? "a number" : "a text") + " in " +
                                  orvo::quotedFileName(b.source()) + ": its values cannot match.");
        }
    }
    // The two files' keys are read side by side: each is a pass over its own spool.
    auto readingB = std::async(std::launch::async, [&] { return listKeys(b, keyB, stop); });
    // If this throws, the destructor of the future from std::async waits for B's reading to end,
    // so the key columns and tables it refers to are still there while it runs.
    const KeyList keysA = listKeys(a, keyA, stop);
    // An exception from B's reading, cancellation included, is thrown again here.
    const KeyList keysB = readingB.get();
    // One walk over both sorted lists: a key in one only, held twice, or matched once in each.
    std::vector<std::pair<std::int64_t, std::int64_t>> matches;
    // The row comes first in these pairs so that sorting them later restores file order.
    std::vector<std::pair<std::int64_t, std::string>> onlyA;
    std::vector<std::pair<std::int64_t, std::string>> onlyB;
    std::vector<std::pair<std::int64_t, std::string>> repeatedA;
    std::vector<std::pair<std::int64_t, std::string>> repeatedB;
    // Files a run of equal keys under its first row, with a text such as "12,B (3 rows)".
    const auto repeated = [](const KeyList& keys, std::size_t from, std::size_t to) {
        return std::pair{keys.entries[from].row,
                         shownKey(std::string(keys.text(keys.entries[from]))) + " (" +
                             std::to_string(to - from) + " rows)"};
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < keysA.entries.size() || j < keysB.entries.size()) {
        // A list that is used up counts as standing behind the other. With K1, K1, K3 in A and K1,
        // K2 in B, sorted in that order, the first turn reports K1 as repeated in A, the second
        // finds K2 only in B, and the third, with B used up, finds K3 only in A.
        const int order = i == keysA.entries.size() ? 1
                          : j == keysB.entries.size()
                              ? -1
                              : keysA.order(keysA.entries[i], keysB, keysB.entries[j]);
        // The list whose key comes later gets an empty run and stays where it is. At least one
        // side moves on in each turn, so the walk ends.
        const std::size_t endA = order <= 0 ? runEnd(keysA, i) : i;
        const std::size_t endB = order >= 0 ? runEnd(keysB, j) : j;
        if (endA - i > 1) {
            repeatedA.push_back(repeated(keysA, i, endA));
        }
        if (endB - j > 1) {
            repeatedB.push_back(repeated(keysB, j, endB));
        }
        // Only keys held once get past these tests. A key held once in A and twice in B is
        // reported as repeated in B, and its row in A is neither matched nor listed as unmatched.
        if (order < 0 && endA - i == 1) {
            onlyA.emplace_back(keysA.entries[i].row, std::string(keysA.text(keysA.entries[i])));
        } else if (order > 0 && endB - j == 1) {
            onlyB.emplace_back(keysB.entries[j].row, std::string(keysB.text(keysB.entries[j])));
        } else if (order == 0 && endA - i == 1 && endB - j == 1) {
            matches.emplace_back(keysA.entries[i].row, keysB.entries[j].row);
        }
        i = endA;
        j = endB;
    }
    // The walk went in hash order. Sorting by row before note() applies the limit makes the
    // examples kept the earliest rows of the file.
    for (auto* rows : {&onlyA, &onlyB, &repeatedA, &repeatedB}) {
        std::sort(rows->begin(), rows->end());
    }
    for (const auto& [row, key] : onlyA) {
        note(result.onlyInA, shownKey(key), options.limit);
    }
    for (const auto& [row, key] : onlyB) {
        note(result.onlyInB, shownKey(key), options.limit);
    }
    for (const std::int64_t row : keysA.missingRows) {
        note(result.missingKeysA, "row " + std::to_string(row + 1), options.limit);
    }
    for (const std::int64_t row : keysB.missingRows) {
        note(result.missingKeysB, "row " + std::to_string(row + 1), options.limit);
    }
    for (const auto& [row, text] : repeatedA) {
        note(result.duplicateKeysA, text, options.limit);
    }
    for (const auto& [row, text] : repeatedB) {
        note(result.duplicateKeysB, text, options.limit);
    }
    // Puts the matches in A's row order, so cell differences are reported in that order too.
    std::sort(matches.begin(), matches.end());
    // Set before the early return, so the count stands even if there are no columns to compare.
    result.matchedRows = std::ssize(matches);
    if (pairs.empty() || matches.empty()) {
        return;
    }
    std::vector<std::int64_t> rowsA;
    std::vector<std::int64_t> rowsB;
    rowsA.reserve(matches.size());
    rowsB.reserve(matches.size());
    for (const auto& [rowA, rowB] : matches) {
        rowsA.push_back(rowA);
        rowsB.push_back(rowB);
    }
    // A's limit also covers the key columns, because the key shown with a difference is made from
    // A's cells. With the last compared column at 3 and a key column at 6 it is 7. B's key cells
    // are not needed any more.
    const std::size_t limitA = std::max(lastA, *std::max_element(keyA.begin(), keyA.end())) + 1;
    RowScanner scanA(a.spool(), rowsA, limitA);
    RowScanner scanB(b.spool(), rowsB, lastB + 1);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // Here i is a place among the matches and not a row number, which suits both the stop
        // check and the progress count.
        checkStop(static_cast<std::int64_t>(i), stop);
        tell(static_cast<std::int64_t>(i));
        const std::vector<CellView>& cellsA = *scanA.next();
        compare(cellsA, *scanB.next(), matches[i].first, matches[i].second, &keyA);
    }
}

TableComparison compareTables(const DataTable& a, const DataTable& b,
                              const ComparisonOptions& options, const ProgressObserver& progress,
                              std::stop_token stop) {
    TableComparison result;
    result.sourceA = a.source();
    result.sourceB = b.source();
    result.rowsA = a.rowCount();
    result.rowsB = b.rowCount();
    result.key = options.key;
    DictionaryComparison dictionary = compareDictionaries(a, b, options);
    // The differences and hints are moved out, while the index pairs stay in `dictionary` for
    // compareRows.
    result.dictionary = std::move(dictionary.differences);
    result.renameHints = std::move(dictionary.renameHints);
    compareRows(a, b, dictionary, options, result, progress, std::move(stop));
    return result;
}

} // namespace lumetra
