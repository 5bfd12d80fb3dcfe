#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/Summary.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/View.h"
#include "LumetraDirect/dictionary/VariableFilter.h"
#include "LumetraDirect/grid/PageSize.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace lumetra::app {

// Everything one window knows. The widgets show what these fields say and change them only
// through the window's TableSession; nothing else keeps state (the grid's page cache aside).
struct WindowState {
    std::shared_ptr<const DataTable> table;
    // Each variable's "name label", which the dictionary's search looks through.
    std::shared_ptr<const SearchTexts> searchTexts;
    std::optional<std::int64_t> selected = 0;
    std::int64_t page = 0;
    QString query;
    // The rows shown, in order, when a condition or a sort chose them; null for every row in the
    // file's order. Pages, go to row, find, statistics and exports follow them.
    std::shared_ptr<const std::vector<std::int64_t>> viewRows;
    // What is shown of the table: the condition the rows meet and the keys they are sorted by,
    // as applied; the variables shown and their order; how cells show (value labels, dates);
    // the variable the statistics and exports weight each row by (the file's own when a table is
    // opened, another or none as the user chooses).
    View view;
    // A condition that was typed and refused: its sentence and the column it points at. The rows
    // shown stay as they were.
    QString conditionMistake;
    std::size_t mistakeColumn = 0;
    // Which rows the statistics are of: a new number each time the rows change.
    std::uint64_t viewNumber = 0;
    std::optional<Summary> summary;
    std::optional<Frequencies> frequencies;
    std::optional<Distribution> distribution;
    // Whether headers show variable labels.
    bool variableLabelHeaders = false;
    // The file the table was read from, for reading it again in another encoding.
    std::filesystem::path file;
    // What the user chose to read that file with: an encoding (empty for the one it declares)
    // and a SAS format catalog (empty for the one found beside it). Reading it again keeps both.
    QString encoding;
    std::filesystem::path catalog;
    // A file that could not be read in the encoding it declares (or one unknown): Reopen with
    // Encoding… reads it in another, in place of the file shown.
    std::filesystem::path refusedForItsEncoding;
    bool busy = false;
    // The table holds the first rows of a file still being read: it is shown, and waits for
    // the whole table for statistics and anything past its rows.
    bool firstRowsOnly = false;
    // The sentence to show the user now, and which one it is (the same words said twice are two
    // messages). Sentences said while one is shown wait their turn in the session.
    QString message;
    std::uint64_t messageNumber = 0;
    QUuid generation = QUuid::createUuid();
};

// The condition the rows shown meet, as the window shows it.
QString conditionText(const WindowState& state);
// The rows shown: the view's, or the table's.
std::int64_t rowCount(const WindowState& state);
// The row in the file that the shown row at `position` is.
std::int64_t fileRow(const WindowState& state, std::int64_t position);
// Where a row of the file is among those shown, if it is.
std::optional<std::int64_t> positionOf(const WindowState& state, std::int64_t row);
// The variables shown, in order.
std::vector<std::size_t> shownColumns(const WindowState& state);
// "12,345 of 1,000,000 rows" while a condition chooses the rows; empty otherwise.
QString viewCountText(const WindowState& state);
// Which rows a count over the view takes: "Counted over all 1,000 rows." or "Counted over the
// 345 of 1,000 rows where age >= 60."
QString countedRowsText(const WindowState& state);
std::int64_t pageStart(const WindowState& state);
// The page holding the last row, or 0 for a table without rows.
std::int64_t lastPage(std::int64_t rowCount);
bool canGoToPreviousPage(const WindowState& state);
bool canGoToNextPage(const WindowState& state);

// A table is open and `selected` names one of its variables.
bool hasValidSelection(const WindowState& state);
// The selected variable; only with a valid selection.
const Variable& selectedVariable(const WindowState& state);

// What the statistics are computed for: the open table's generation and the selection.
QString summaryKey(const WindowState& state);

// "Rows 201–400 of 1,500" (grouped as the locale groups), or "No observations".
QString rangeText(std::int64_t page, std::int64_t rowCount);
// "1,500 observations · 12 variables" ("1 observation · 1 variable"), and how the texts were
// decoded when that is worth saying: " · read as windows-1252", " · 3 bytes could not be read as
// text".
QString sizeText(const DataTable& table);

// The same while only the first rows are read: "Rows 1–200 · reading the rest…" and
// "12 variables · reading the rows…".
QString readingRangeText(std::int64_t page, std::int64_t rowCount);
QString readingSizeText(const DataTable& table);

// "Weighted by “wt”" while the statistics are weighted; empty otherwise.
QString weightedText(const WindowState& state);

// The variable a newly opened table starts with: "reading" if there is one, else the first.
std::optional<std::int64_t> initialSelection(const DataTable& table);

} // namespace lumetra::app
