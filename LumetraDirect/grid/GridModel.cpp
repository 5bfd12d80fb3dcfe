/*
 * Serves one page of a table to a Qt view, with row numbers and cells turned into text, tool tips,
 * alignment and colours on request. showPage sets the table, the starting row and an optional list
 * of row numbers, and sizes the cache with one empty slot per row; the length of that cache is the
 * model's row count. data then asks cellAt, which reads a row into its slot on first use, and
 * passes the cell through a presenter that is also built on first use. Changes to sorting marks,
 * labels or presentation keep the cells already read and only signal what must be drawn again.
 * cellText serves copies from the same cache, or from a separately held whole row.
 */
#include "LumetraDirect/grid/GridModel.h"

#include "LumetraDirect/grid/PageSize.h"
#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/ShownText.h"

#include <QCoreApplication>
#include <QFont>

namespace lumetra::app {

namespace {

// A long text as a tool tip wraps (Qt wraps rich text) instead of running off the screen.
QString wrappedToolTip(const QString& text) {
    constexpr qsizetype longestLine = 100;
    if (text.size() <= longestLine) {
        return text;
    }
    // Escaping makes a "<" in the data show as itself, and pre-wrap keeps the text's own line
    // breaks and runs of spaces, which HTML would otherwise collapse.
    return "<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</p>";
}

} // namespace

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent),
      // One buffer for every row the grid reads (on the window's thread only).
      readRow([record = std::make_shared<std::string>()](const DataTable& table, std::int64_t index,
                                                         std::size_t first, std::size_t count) {
          return table.row(index, first, count, *record);
      }) {}

int GridModel::rowsOnPage(std::int64_t start) const {
    if (!current) {
        return 0;
    }
    // With 200 rows to a page, a list of 450 rows gives 50 from start 400, and a start beyond the
    // end gives 0 rather than a negative count. Clamping before the cast keeps a huge total within
    // int.
    const std::int64_t total = viewRows ? std::ssize(*viewRows) : current->rowCount();
    return static_cast<int>(std::clamp<std::int64_t>(total - start, 0, rowsPerPage));
}

std::int64_t GridModel::fileRow(int row) const {
    // With a list of 4, 9, 12 and the page starting at 0, page row 1 is file row 9; without a list
    // it is row 1. Both are zero-based, and the list is not range-checked, so the row must be on
    // the page.
    const std::int64_t position = first + row;
    return viewRows ? (*viewRows)[static_cast<std::size_t>(position)] : position;
}

void GridModel::setSortKeys(std::vector<SortKey> keys) {
    if (keys == sortKeys) {
        return;
    }
    sortKeys = std::move(keys);
    // Section 0 is the "Row" column, so the variables' headers run from 1 and there must be at
    // least one for the range to be valid.
    if (columnCount() > 1) {
        emit headerDataChanged(Qt::Horizontal, 1, columnCount() - 1);
    }
}

void GridModel::buildPresenters() {
    // Made when a column is first shown: a table of 100,000 variables shows a dozen at a time.
    presenters.clear();
    presenters.resize(current ? current->variables().size() : 0);
}

void GridModel::pageChanged() {
    // The cells themselves stay as read and the row numbers in column 0 don't depend on the
    // presentation, so only the text and tool tips from column 1 on are announced.
    if (!cache.empty() && columnCount() > 1) {
        emit dataChanged(index(0, 1), index(static_cast<int>(cache.size()) - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void GridModel::setPresentation(Presentation presentation) {
    if (presentation == shown) {
        return;
    }
    shown = presentation;
    // A presenter is tied to the presentation it was made with, so the old ones go before the view
    // is told to ask again.
    buildPresenters();
    pageChanged();
}

void GridModel::setVariableLabelHeaders(bool on) {
    if (on == labelHeaders) {
        return;
    }
    labelHeaders = on;
    if (columnCount() > 1) {
        emit headerDataChanged(Qt::Horizontal, 1, columnCount() - 1);
    }
}

void GridModel::setChosenVariable(std::int64_t variable) {
    if (variable == chosen) {
        return;
    }
    const std::int64_t before = chosen;
    chosen = variable;
    // The header that loses the bold and the one that gains it both need redrawing; -1, for no
    // choice, is skipped.
    for (const std::int64_t changed : {before, chosen}) {
        const auto section = static_cast<int>(changed + 1);
        if (changed >= 0 && section < columnCount()) {
            emit headerDataChanged(Qt::Horizontal, section, section);
        }
    }
}

bool GridModel::showPage(std::shared_ptr<const DataTable> table, std::int64_t start,
                         std::shared_ptr<const std::vector<std::int64_t>> rows) {
    // Tables are compared by pointer, so another object with equal contents still resets the
    // model.
    if (table != current) {
        beginResetModel();
        current = std::move(table);
        viewRows = std::move(rows);
        first = start;
        chosen = -1;
        windowFirst = 0;
        wholeRow.reset();
        // rowsOnPage reads the table and the row list, so both must already be the new ones here.
        cache.assign(static_cast<std::size_t>(rowsOnPage(first)), std::nullopt);
        buildPresenters();
        endResetModel();
        return true;
    }
    // The lists too are compared by pointer: a new list with the same numbers counts as a change.
    if (start == first && rows == viewRows) {
        return false;
    }
    // The same columns: rows change in place, so the header keeps the widths the user set.
    const int before = rowsOnPage(first);
    // The new page's length, counted with the new rows; the old ones stay until the model says
    // it changes.
    auto shownRows = std::exchange(viewRows, rows);
    const int after = rowsOnPage(start);
    // With the old list back, a view that reacts to the begin signals below still gets the numbers
    // of the old rows.
    viewRows = std::move(shownRows);
    const auto turnPage = [&] {
        viewRows = rows;
        first = start;
        wholeRow.reset();
        cache.assign(static_cast<std::size_t>(after), std::nullopt);
    };
    // Qt needs the row count to change between the begin and end calls. Going from 200 rows to 50
    // removes rows 50 to 199, and going back inserts the same range; turnPage resizes the cache in
    // between.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        turnPage();
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        turnPage();
        endInsertRows();
    } else {
        turnPage();
    }
    // The rows present both before and after now stand for other file rows, so the whole page is
    // announced, row numbers included. An empty page has no last index to name.
    if (after > 0) {
        emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, after - 1);
    }
    return false;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cache.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !current ? 0 : static_cast<int>(current->variables().size()) + 1;
}

const Cell* GridModel::cellAt(int row, std::size_t variable) const {
    // Variable 1000 moves the window to 872, so it holds 872 to 1127; variable 50 moves it to 0,
    // as min stops the unsigned subtraction from wrapping.
    if (variable < windowFirst || variable >= windowFirst + columnWindow) {
        // The view has moved to other columns: hold the window around them instead.
        windowFirst = variable - std::min(variable, columnWindow / 2);
        // Slots are emptied but not removed, since their number is the row count. Cell pointers
        // returned earlier are invalid after this.
        std::fill(cache.begin(), cache.end(), std::nullopt);
    }
    auto& entry = cache[static_cast<std::size_t>(row)];
    if (!entry) {
        try {
            // If the reader throws, the slot stays empty, which is what makes the next request try
            // again.
            entry = readRow(*current, fileRow(row), windowFirst, columnWindow);
        } catch (const std::exception&) {
            return nullptr; // shown as "Read error" and read again next time
        }
    }
    const std::size_t position = variable - windowFirst;
    // Near the table's last variable a row can hold fewer cells than the window is wide.
    return position < entry->size() ? &(*entry)[position] : nullptr;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !current || index.row() >= static_cast<int>(cache.size())) {
        return {};
    }
    // The view asks for many roles per cell; answer only these, and read nothing for the rest.
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::ForegroundRole &&
        role != Qt::ToolTipRole && role != Qt::BackgroundRole) {
        return {};
    }
    // Marks are looked up by position alone, so the background is answered without reading the
    // row.
    if (role == Qt::BackgroundRole) {
        return isMarked(index.row(), index.column()) ? QVariant(markedCellColor()) : QVariant();
    }
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(fileRow(index.row()) + 1);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return rowNumberColor();
        default:
            return {};
        }
    }
    const auto column = static_cast<std::size_t>(index.column() - 1);
    const Variable& variable = current->variables()[column];
    const Cell* found = cellAt(index.row(), column);
    if (found == nullptr) {
        if (role == Qt::DisplayRole) {
            return QCoreApplication::translate("Lumetra", "Read error");
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    }
    const Cell& cell = *found;
    const bool missing = variable.isMissing(cell);
    auto& made = presenters[column];
    // The view calls data as const, so the presenter is stored in a mutable slot; buildPresenters
    // has already made one slot per variable.
    if (!made) {
        made = std::make_unique<ColumnPresenter>(variable, shown);
    }
    const ColumnPresenter& presenter = *made;
    switch (role) {
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(horizontalAlignment(variable) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return missing ? QVariant(missingColor()) : QVariant();
    default:
        break;
    }
    // The views below can point into text or scratch, so both must live until the QString is
    // built.
    const std::string text = cell.displayText();
    std::string scratch;
    const std::optional<std::string_view> replaced =
        presenter.replacement(CellView::of(cell), scratch);
    const std::string_view presented = replaced.value_or(text);
    QString display = shownText(presented);
    if (missing) {
        display += QCoreApplication::translate("Lumetra", " \u00B7 missing");
    }
    if (role == Qt::ToolTipRole) {
        QString tip;
        if (replaced) {
            tip = shownText(text); // a label or a date: the stored value
        } else {
            // Labels are looked up by the cell's display text. When no label was substituted in
            // the cell, the tip offers it; without one, it repeats the shown text in full.
            auto label = variable.labels.find(text);
            tip =
                wrappedToolTip(label != variable.labels.end() ? shownText(label->second) : display);
        }
        if (marks) {
            // Marks are keyed by file row and zero-based variable, so they stay with their cells
            // when the page turns or the rows are reordered.
            if (auto mark = marks->find({fileRow(index.row()), column}); mark != marks->end()) {
                tip += "\n" + mark->second;
            }
        }
        return tip;
    }
    return display;
}

void GridModel::setMarks(std::shared_ptr<const CellMarks> cells) {
    marks = std::move(cells);
    if (rowCount() > 0 && columnCount() > 1) {
        // Cells that lose a mark need redrawing as much as those that gain one, so the whole page
        // is announced.
        emit dataChanged(index(0, 1), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
    }
}

bool GridModel::isMarked(int row, int column) const {
    // The range checks come first because fileRow indexes the row list unchecked.
    return marks && column > 0 && row >= 0 && row < rowCount() &&
           marks->contains({fileRow(row), static_cast<std::size_t>(column - 1)});
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical && current && section >= 0 && section < rowCount()) {
        // The row numbers, which the grid shows beside the cells.
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(fileRow(section) + 1);
        case Qt::ForegroundRole:
            return rowNumberColor();
        default:
            return {};
        }
    }
    if (orientation != Qt::Horizontal || !current || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == 0) {
        return role == Qt::DisplayRole ? QVariant(QCoreApplication::translate("Lumetra", "Row"))
                                       : QVariant();
    }
    const Variable& variable = current->variables()[static_cast<std::size_t>(section - 1)];
    const bool showsLabel = labelHeaders && !variable.label.empty();
    switch (role) {
    case Qt::DisplayRole: {
        QString title = shownText(showsLabel ? variable.label : variable.name);
        // Sort keys count variables from 0 while section 0 is "Row", hence the shift by one. The
        // second of several keys, if descending, adds " ▼2"; a single key shows its arrow alone.
        const auto key = std::find_if(sortKeys.begin(), sortKeys.end(), [&](const SortKey& k) {
            return static_cast<int>(k.column) == section - 1;
        });
        if (key != sortKeys.end()) {
            title += key->descending ? u" \u25BC" : u" \u25B2";
            if (sortKeys.size() > 1) {
                title += QString::number(key - sortKeys.begin() + 1);
            }
        }
        return title;
    }
    case Qt::ToolTipRole:
        // The tip gives whichever of name and label the header does not show.
        return shownText(showsLabel ? variable.name : variable.label);
    case Qt::FontRole:
        if (section - 1 == chosen) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

Qt::Alignment GridModel::horizontalAlignment(const Variable& variable) {
    // An SPSS file's own alignment where it gives one; Stata's follows from its format, and
    // the grid keeps numbers right and texts left for it, as for every other file.
    if (!variable.format.starts_with('%')) {
        switch (variable.layout.alignment) {
        case Alignment::left:
            return Qt::AlignLeft;
        case Alignment::center:
            return Qt::AlignHCenter;
        case Alignment::right:
            return Qt::AlignRight;
        case Alignment::unknown:
            break;
        }
    }
    return variable.isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

const std::string& GridModel::headerTitle(int column) const {
    // A table must be open. Column 0 wraps to a huge index, which at() rejects by throwing.
    const Variable& variable = current->variables().at(static_cast<std::size_t>(column - 1));
    return labelHeaders && !variable.label.empty() ? variable.label : variable.name;
}

QString GridModel::cellText(int row, int column, Presentation presentation) const {
    if (!current || row < 0 || row >= static_cast<int>(cache.size()) || column < 1 ||
        column >= columnCount()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(column - 1);
    const Cell* cell = nullptr;
    if (index >= windowFirst && index < windowFirst + columnWindow) {
        cell = cellAt(row, index);
    } else {
        // A copy runs along each row across every selected column: read such a row once, whole,
        // rather than moving the window (and reading the row again) every few hundred columns.
        if (!wholeRow || wholeRow->first != row) {
            try {
                // The row is read before emplace runs, so a failed read leaves the previously held
                // row in place.
                wholeRow.emplace(row,
                                 readRow(*current, fileRow(row), 0, current->variables().size()));
            } catch (const std::exception&) {
                return {};
            }
        }
        cell = index < wholeRow->second.size() ? &wholeRow->second[index] : nullptr;
    }
    if (cell == nullptr) {
        return {};
    }
    // Built for the presentation asked for, which may differ from the one on screen, so the stored
    // presenters can't serve here.
    const ColumnPresenter presenter(current->variables()[index], presentation);
    std::string scratch;
    const std::string_view text = presenter.shownText(CellView::of(*cell), scratch);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace lumetra::app
