/*
 * Puts a table together from a dictionary and a spool, refusing parts that do not fit, and reads
 * single rows back from the spool. The constructor matches label sets to variables by position,
 * then holds the weight and the response sets to the variable names, and finally tells the spool
 * how long a record must be. The ranged row overloads end in cellsOfRow, which tries short reads
 * before the whole record; the cell count is checked after it returns, whichever read gave the
 * answer.
 */
#include "LumetraCore/table/DataTable.h"

#include "LumetraCore/spool/SpoolRecord.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <functional>
#include <map>

namespace lumetra {

// The parameters dictionary and rows hide the members of the same name and have been moved from
// once the body runs, so the body must reach the members through this->.
DataTable::DataTable(std::string source, TableDictionary dictionary, RowSpool rows,
                     std::optional<FileIdentity> sourceFile, TextDecoding decoding,
                     LabelCatalog catalog, RowsAtRead chosenRows)
    : dictionary(std::move(dictionary)), rows(std::move(rows)), sourceName(std::move(source)),
      sourceIdentity(sourceFile), decoding(std::move(decoding)), catalog(std::move(catalog)),
      chosenAtRead(std::move(chosenRows)) {
    if (this->dictionary.sets.size() != this->dictionary.variables.size()) {
        throw orvo::OrvoError("Every variable needs its value-label set name.");
    }
    // Rows chosen by a condition need one file row number per table row, strictly increasing: {3,
    // 7, 7} and {7, 3} both fail at adjacent_find. Because they increase, comparing the last one
    // with fileRowCount bounds them all. The negative test comes before the cast, which would turn
    // -1 into a huge unsigned limit.
    if (!chosenAtRead.condition.empty() &&
        (std::ssize(chosenAtRead.fileRows) != this->rows.rowCount() ||
         std::adjacent_find(chosenAtRead.fileRows.begin(), chosenAtRead.fileRows.end(),
                            std::greater_equal<>()) != chosenAtRead.fileRows.end() ||
         chosenAtRead.fileRowCount < 0 ||
         (!chosenAtRead.fileRows.empty() &&
          chosenAtRead.fileRows.back() >= static_cast<std::uint64_t>(chosenAtRead.fileRowCount)))) {
        throw orvo::OrvoError("The rows chosen as the file was read are not rows of the table.");
    }
    for (std::size_t i = 0; i < this->dictionary.variables.size(); ++i) {
        // A set name that labels does not hold is no error; the variable simply ends up without
        // labels.
        auto set = this->dictionary.labels.find(this->dictionary.sets[i]);
        this->dictionary.variables[i].labels =
            set == this->dictionary.labels.end() ? ValueLabels{} : set->second;
    }
    checkDetails();
    // Every reader of the rows indexes their cells by variable: a record of another length,
    // which only a misbehaving helper writes, is refused where it is decoded.
    this->rows.expectCells(this->dictionary.variables.size());
}

std::int64_t DataTable::fileRowCount() const {
    return chosenAtRead.condition.empty() ? rowCount() : chosenAtRead.fileRowCount;
}

// With file rows {4, 9}, index 1 gives 9. An index outside the chosen rows makes at() throw, a
// negative one too since it becomes a huge size_t; without a condition the index comes back
// unchecked.
std::int64_t DataTable::fileRowOf(std::int64_t index) const {
    return chosenAtRead.condition.empty() ? index
                                          : static_cast<std::int64_t>(chosenAtRead.fileRows.at(
                                                static_cast<std::size_t>(index)));
}

void DataTable::checkDetails() {
    std::map<std::string_view, std::size_t> columns;
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        // The keys are views of the names inside dictionary.variables, so that vector must stay
        // untouched while the map is in use. Of two variables with the same name, emplace keeps
        // the first.
        columns.emplace(dictionary.variables[i].name, i);
    }
    std::string& weight = dictionary.weightVariable;
    if (!weight.empty()) {
        auto column = columns.find(weight);
        if (column != columns.end() && dictionary.variables[column->second].isNumeric()) {
            weightColumn = column->second;
        } else {
            // weight refers to the dictionary's own field, so the warning has to be built before
            // clear() empties the name.
            dictionary.warnings.push_back("The file weights its rows by \u201C" + weight +
                                          "\u201D, which is no number variable of it; its rows "
                                          "are not weighted.");
            weight.clear();
        }
    }
    // A set naming even one unknown variable is dropped whole, not trimmed to the variables that
    // exist.
    std::erase_if(dictionary.responseSets, [&](const ResponseSet& set) {
        return set.variables.empty() ||
               std::any_of(set.variables.begin(), set.variables.end(),
                           [&](const std::string& name) { return !columns.contains(name); });
    });
}

std::vector<Cell> DataTable::row(std::int64_t index) const {
    std::string record;
    std::vector<Cell> cells = SpoolRecordDecoder().decodeCells(rows.readRecord(index, record));
    rows.checkCellCount(cells.size());
    return cells;
}

std::vector<Cell> DataTable::row(std::int64_t index, std::size_t first, std::size_t count) const {
    std::string record;
    return row(index, first, count, record);
}

std::vector<Cell> DataTable::row(std::int64_t index, std::size_t first, std::size_t count,
                                 std::string& record) const {
    std::vector<Cell> cells = cellsOfRow(index, first, count, record);
    // A short answer is right at the row's end: with 10 cells a record, first 8 and count 5 must
    // give exactly 2 cells.
    rows.checkCellCount(cells.size(), first, count);
    return cells;
}

std::vector<Cell> DataTable::cellsOfRow(std::int64_t index, std::size_t first, std::size_t count,
                                        std::string& record) const {
    SpoolRecordDecoder decoder;
    // A wide row is read from its checkpoint nearest before the first cell asked for.
    if (auto part = rows.readRecordFrom(index, first, count, 64, record)) {
        std::vector<CellView> cells;
        std::string scratch;
        // The part numbers its cells from the checkpoint: if it begins at cell 1000 and first is
        // 1010, 10 cells are passed over.
        const std::size_t skipped = first - part->firstCell;
        // Fewer cells than asked for are accepted only when the part runs to the record's end;
        // otherwise the shortage may come from where the part was cut, and the row is read from
        // its start instead.
        if (decodeSpoolRecord(part->bytes, cells, scratch, skipped, count) &&
            (cells.size() == count || part->reachesEnd)) {
            // The views point into record and the local scratch, so owned cells are made before
            // scratch goes away.
            std::vector<Cell> chosen;
            chosen.reserve(cells.size());
            for (const CellView& cell : cells) {
                chosen.push_back(cell.toCell());
            }
            return chosen;
        }
    }
    // A cell takes about 25 bytes in the spool; reading room for 64 a cell gets the cells asked
    // for from the start of a wide row, and no more, almost always. A start cut inside one of
    // them fails the decoding cleanly (every cell must end in "}}"), and the whole row is read.
    const std::size_t guess = (first + count) * 64 + 64;
    std::string_view part = rows.readRecordStart(index, guess, record);
    // A start as long as the record is the whole record and goes straight to the general decoder
    // below. For first 0 and count 20 the guess is 1,344 bytes.
    if (part.size() < rows.recordSize(index)) {
        std::vector<CellView> cells;
        std::string scratch;
        if (decodeSpoolRecord(part, cells, scratch, first, count) && cells.size() == count) {
            std::vector<Cell> chosen;
            chosen.reserve(count);
            for (const CellView& cell : cells) {
                chosen.push_back(cell.toCell());
            }
            return chosen;
        }
        // This read reuses the buffer that part pointed into, so part must be taken anew. A
        // request running past the last column of a wide row also ends here, as its short count
        // cannot be told from a cut.
        part = rows.readRecord(index, record);
    }
    return decoder.decodeCells(part, first, count);
}

} // namespace lumetra
