/*
 * Answers questions about a window's state and puts it into words, changing nothing. Two ways of
 * counting rows meet here: a position among the rows shown and a row of the file, which are the
 * same until viewRows holds a choice or an order. Paging counts positions from zero, and the texts
 * turn them into row numbers from one. Likewise an empty column list stands for all variables in
 * the table's order, so callers go through these functions instead of reading the raw fields.
 */
#include "LumetraDirect/session/WindowState.h"

#include <QCoreApplication>
#include <QLocale>

namespace lumetra::app {

QString conditionText(const WindowState& state) {
    return QString::fromStdString(state.view.condition);
}

std::int64_t rowCount(const WindowState& state) {
    // A view that is set but empty means that no row met the condition, and gives 0, not the
    // table's count.
    if (state.viewRows) {
        return std::ssize(*state.viewRows);
    }
    return state.table ? state.table->rowCount() : 0;
}

// The position is not checked: with a view it must be from 0 to below rowCount(state).
std::int64_t fileRow(const WindowState& state, std::int64_t position) {
    return state.viewRows ? (*state.viewRows)[static_cast<std::size_t>(position)] : position;
}

std::optional<std::int64_t> positionOf(const WindowState& state, std::int64_t row) {
    if (!state.viewRows) {
        if (row >= 0 && row < rowCount(state)) {
            return row;
        }
        return std::nullopt;
    }
    const auto& rows = *state.viewRows;
    // A sort may have put the rows in any order, so they are searched one by one; a binary search
    // would miss some.
    const auto found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end()) {
        return std::nullopt;
    }
    return found - rows.begin();
}

// Without a table the result is the view's own list, which may be empty; with one, an empty list
// is written out as 0, 1, 2 and so on.
std::vector<std::size_t> shownColumns(const WindowState& state) {
    if (!state.view.columns.empty() || !state.table) {
        return state.view.columns;
    }
    std::vector<std::size_t> all(state.table->variables().size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    return all;
}

QString viewCountText(const WindowState& state) {
    // viewRows is also set by a sort alone, which leaves no row out, so the condition is tested as
    // well.
    if (!state.viewRows || state.view.condition.empty() || !state.table) {
        return {};
    }
    return (state.table->rowCount() == 1 ? QCoreApplication::translate("Lumetra", "%1 of %2 row")
                                         : QCoreApplication::translate("Lumetra", "%1 of %2 rows"))
        .arg(QLocale().toString(static_cast<qlonglong>(state.viewRows->size())),
             QLocale().toString(static_cast<qlonglong>(state.table->rowCount())));
}

QString countedRowsText(const WindowState& state) {
    if (!state.table) {
        return {};
    }
    const QLocale locale;
    const auto all = static_cast<qlonglong>(state.table->rowCount());
    // The same tests as in viewCountText, so the sentence further down never gets an empty count.
    if (!state.viewRows || state.view.condition.empty()) {
        return all == 1 ? QCoreApplication::translate("Lumetra", "Counted over the one row.")
                        : QCoreApplication::translate("Lumetra", "Counted over all %1 rows.")
                              .arg(locale.toString(all));
    }
    // Both texts are put in by one call: in two calls, a "%2" typed within the condition could be
    // taken for a place to fill.
    return QCoreApplication::translate("Lumetra", "Counted over the %1 where %2.")
        .arg(viewCountText(state), conditionText(state));
}

std::int64_t pageStart(const WindowState& state) {
    return state.page * rowsPerPage;
}

std::int64_t lastPage(std::int64_t rowCount) {
    // One is taken off first so that a full last page does not count one more: with 200 rows to a
    // page, 400 rows end on page 1 and 401 on page 2, counted from 0.
    return rowCount > 0 ? (rowCount - 1) / rowsPerPage : 0;
}

bool canGoToPreviousPage(const WindowState& state) {
    return state.page > 0;
}

bool canGoToNextPage(const WindowState& state) {
    // Compares the first position of the next page with the rows shown, so a last page that is
    // exactly full has no next one.
    return (state.page + 1) * rowsPerPage < rowCount(state);
}

// The selection may be set while no table is open, or when the table has no variables, so being
// set is not enough.
bool hasValidSelection(const WindowState& state) {
    return state.table && state.selected && *state.selected >= 0 &&
           *state.selected < static_cast<std::int64_t>(state.table->variables().size());
}

const Variable& selectedVariable(const WindowState& state) {
    return state.table->variables()[static_cast<std::size_t>(*state.selected)];
}

// Changes whenever the generation, the selected variable, the set of rows or the weight does. A
// missing selection or weight is written as -1, which no index can be. A new sort or page leaves
// the key alone, as neither changes which rows are counted.
QString summaryKey(const WindowState& state) {
    return state.generation.toString(QUuid::WithoutBraces) + "-" +
           QString::number(state.selected ? *state.selected : -1) + "-" +
           QString::number(state.viewNumber) + "-" +
           QString::number(state.view.weight ? static_cast<qlonglong>(*state.view.weight) : -1);
}

QString weightedText(const WindowState& state) {
    // The weight is an index into the variables, so one past the end gives no text instead of
    // being looked up below.
    if (!state.table || !state.view.weight ||
        *state.view.weight >= state.table->variables().size()) {
        return {};
    }
    return QCoreApplication::translate("Lumetra", "Weighted by \u201C%1\u201D")
        .arg(QString::fromStdString(state.table->variables()[*state.view.weight].name));
}

QString rangeText(std::int64_t page, std::int64_t rowCount) {
    if (rowCount <= 0) {
        return QCoreApplication::translate("Lumetra", "No observations");
    }
    const std::int64_t first = page * rowsPerPage + 1;
    // The last page may be short: with 200 rows to a page, page 2 of 450 rows reads 401 to 450.
    const std::int64_t last = std::min(page * rowsPerPage + rowsPerPage, rowCount);
    const QLocale locale;
    return QCoreApplication::translate("Lumetra", "Rows %1\u2013%2 of %3")
        .arg(locale.toString(first), locale.toString(last), locale.toString(rowCount));
}

// Leaves out the total, since the rest of the file is still being read.
QString readingRangeText(std::int64_t page, std::int64_t rowCount) {
    const std::int64_t first = page * rowsPerPage + 1;
    const std::int64_t last = std::min(page * rowsPerPage + rowsPerPage, rowCount);
    const QLocale locale;
    return QCoreApplication::translate("Lumetra", "Rows %1\u2013%2 \u00B7 reading the rest\u2026")
        .arg(locale.toString(first), locale.toString(last));
}

// Says only the number of variables, which is known before the rows are all read.
QString readingSizeText(const DataTable& table) {
    const auto variables = static_cast<qlonglong>(table.variables().size());
    return (variables == 1 ? QCoreApplication::translate("Lumetra", "%1 variable")
                           : QCoreApplication::translate("Lumetra", "%1 variables"))
               .arg(QLocale().toString(variables)) +
           QCoreApplication::translate("Lumetra", " \u00B7 reading the rows\u2026");
}

// Starts with the two counts, then adds a part for each thing the table has to tell, so a plain
// table gets a short line.
QString sizeText(const DataTable& table) {
    const QLocale locale;
    const std::int64_t rows = table.rowCount();
    const auto variables = static_cast<qlonglong>(table.variables().size());
    QString text = (rows == 1 ? QCoreApplication::translate("Lumetra", "%1 observation")
                              : QCoreApplication::translate("Lumetra", "%1 observations"))
                       .arg(locale.toString(rows)) +
                   " \u00B7 " +
                   (variables == 1 ? QCoreApplication::translate("Lumetra", "%1 variable")
                                   : QCoreApplication::translate("Lumetra", "%1 variables"))
                       .arg(locale.toString(variables));
    // What the file calls itself: a SAS data set's name, any file's own label.
    if (!table.tableName().empty()) {
        text += QCoreApplication::translate("Lumetra", " \u00B7 data set %1")
                    .arg(QString::fromStdString(table.tableName()));
    }
    if (!table.fileLabel().empty()) {
        // A SAS label may run to 256 characters: the line must not widen the window.
        constexpr qsizetype longestLabel = 60;
        QString label = QString::fromStdString(table.fileLabel());
        if (label.size() > longestLabel) {
            // One place is kept for the ellipsis: a label of 61 characters is cut to 59 and the
            // mark makes 60. One of exactly 60 stays whole.
            label = label.left(longestLabel - 1) + u'\u2026';
        }
        text += QCoreApplication::translate("Lumetra", " \u00B7 \u201C%1\u201D").arg(label);
    }
    const TextDecoding& decoding = table.textDecoding();
    // Independent of the replaced bytes below: either part may appear without the other.
    if (!decoding.encoding.empty()) {
        text += QCoreApplication::translate("Lumetra", " \u00B7 read as %1")
                    .arg(QString::fromStdString(decoding.encoding));
    }
    if (decoding.replacedBytes == 1) {
        text += QCoreApplication::translate(
            "Lumetra", " \u00B7 1 byte could not be read as text (File \u25B8 Reopen with "
                       "Encoding\u2026)");
    } else if (decoding.replacedBytes > 1) {
        text += QCoreApplication::translate("Lumetra",
                                            " \u00B7 %1 bytes could not be read as text (File "
                                            "\u25B8 Reopen with Encoding\u2026)")
                    .arg(QString::number(decoding.replacedBytes));
    }
    const LabelCatalog& catalog = table.labelCatalog();
    // A catalog in use is named first of all; only without one does a warning lead to the sentence
    // about the catalog left out.
    if (!catalog.fileName.empty()) {
        text += QCoreApplication::translate("Lumetra", " \u00B7 value labels from \u201C%1\u201D")
                    .arg(QString::fromStdString(catalog.fileName));
    } else if (!catalog.warning.empty()) {
        text += QCoreApplication::translate("Lumetra",
                                            " \u00B7 the catalog \u201C%1\u201D was not used")
                    .arg(QString::fromStdString(catalog.unusedFileName));
    }
    return text;
}

std::optional<std::int64_t> initialSelection(const DataTable& table) {
    const auto& variables = table.variables();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // The name must match exactly, capitals included, and the first match wins.
        if (variables[i].name == "reading") {
            return static_cast<std::int64_t>(i);
        }
    }
    // A table without variables gets no selection, which hasValidSelection then reports as not
    // valid.
    return variables.empty() ? std::nullopt : std::optional<std::int64_t>(0);
}

} // namespace lumetra::app
