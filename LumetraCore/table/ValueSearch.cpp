/*
 * Looks for a text in one column as the user sees it, not as it is stored. findValue splits the
 * rows at the start position and runs searchRows on the part after it, then on the part before it.
 * Each row's cell goes through one ColumnPresenter and then through containsIgnoringCase.
 */
#include "LumetraCore/table/ValueSearch.h"

#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"

#include <algorithm>

namespace lumetra {

namespace {

char foldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Searches rows [begin, end), or those positions of `rows`.
std::optional<std::int64_t> searchRows(const DataTable& table, std::size_t column,
                                       std::string_view query, const ColumnPresenter& presenter,
                                       std::int64_t begin, std::int64_t end,
                                       const std::stop_token& stop,
                                       const std::vector<std::int64_t>* rows) {
    // Both forms start the scanner at position begin, so the first next() matches the first index
    // of the loop.
    RowScanner scanner =
        rows != nullptr
            ? RowScanner(table.spool(),
                         std::span(*rows).subspan(static_cast<std::size_t>(begin),
                                                  static_cast<std::size_t>(end - begin)))
            : RowScanner(table.spool(), begin);
    std::string scratch;
    for (std::int64_t index = begin; index < end; ++index) {
        // The remainder is 0 at the first index too, so a stop already requested ends the search
        // before a row is read.
        if ((index - begin) % 512 == 0 && stop.stop_requested()) {
            throw OperationCancelled();
        }
        const CellView& cell = scanner.next()->at(column);
        if (containsIgnoringCase(presenter.shownText(cell, scratch), query)) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace

bool containsIgnoringCase(std::string_view text, std::string_view query) {
    // std::search returns the start of the text for an empty query, which is also its end when the
    // text is empty; the separate test for an empty query covers that case.
    return std::search(text.begin(), text.end(), query.begin(), query.end(),
                       [](char a, char b) { return foldedAscii(a) == foldedAscii(b); }) !=
               text.end() ||
           query.empty();
}

std::optional<std::int64_t> findValue(const DataTable& table, std::size_t column,
                                      std::string_view query, Presentation presentation,
                                      std::int64_t firstRow, std::stop_token stop,
                                      const std::vector<std::int64_t>* rows) {
    const ColumnPresenter presenter(table.variables().at(column), presentation);
    const std::int64_t count = rows != nullptr ? std::ssize(*rows) : table.rowCount();
    // With 10 rows and firstRow 7, rows 7 to 9 are searched and then 0 to 6. A firstRow past the
    // end becomes 10, which leaves the first search empty and gives the second all rows.
    const std::int64_t start = std::clamp<std::int64_t>(firstRow, 0, count);
    if (auto found = searchRows(table, column, query, presenter, start, count, stop, rows)) {
        return found;
    }
    return searchRows(table, column, query, presenter, 0, start, stop, rows); // wrapped once
}

} // namespace lumetra
