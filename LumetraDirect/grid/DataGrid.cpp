#include "LumetraDirect/grid/DataGrid.h"

#include "LumetraDirect/grid/ColumnWidth.h"
#include "LumetraDirect/grid/RowNumberHeader.h"
#include "LumetraDirect/grid/SelectionText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace lumetra::app {

namespace {

// The corner above the row numbers says what they are.
class RowCornerPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* corner = qobject_cast<QAbstractButton*>(watched);
        if (corner == nullptr || event->type() != QEvent::Paint) {
            return false;
        }
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.state |= QStyle::State_Enabled;
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        QPainter painter(corner);
        corner->style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, corner);
        painter.setPen(corner->palette().color(QPalette::ButtonText));
        painter.drawText(
            option.rect.adjusted(RowNumberHeader::padding / 2, 0, -RowNumberHeader::padding, 0),
            Qt::AlignRight | Qt::AlignVCenter, QCoreApplication::translate("Lumetra", "Row"));
        drawRowNumberEdge(painter, option.rect, corner->palette());
        return true;
    }
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Tab leaves the grid for the next pane, as in every window of this desktop.
    setTabKeyNavigation(false);
    // Ranges, whole columns (their headers) and whole rows (their numbers) can be copied.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The model's "Row" column stays for copying and tests; the vertical header shows the numbers.
    setColumnHidden(0, true);
    setVerticalHeader(new RowNumberHeader(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(25);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setMinimumWidth(rowColumnWidth);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(variableColumnMinimumWidth);
    horizontalHeader()->setDefaultSectionSize(variableColumnWidth(QString()));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (auto* corner = findChild<QAbstractButton*>()) {
        corner->installEventFilter(new RowCornerPainter(this));
    }
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::columnClicked);
    // A plain click sorts by the column, Shift+click adds it to the keys; Ctrl+click only selects.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
        if (column >= 1 && !(modifiers & Qt::ControlModifier)) {
            emit sortRequested(column - 1, (modifiers & Qt::ShiftModifier) != 0);
        }
    });
    // The header's minimum holds the user's drag, not a width set in code.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // A column being hidden is resized to nothing: that is no drag to hold back.
                if (column >= 1 && width < variableColumnMinimumWidth && !hidingColumns &&
                    !horizontalHeader()->isSectionHidden(column)) {
                    horizontalHeader()->resizeSection(column, variableColumnMinimumWidth);
                }
            });
    // A double click on a divider fits the column, capped, instead of the view's unbounded fit.
    disconnect(horizontalHeader(), SIGNAL(sectionHandleDoubleClicked(int)), this,
               SLOT(resizeColumnToContents(int)));
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            &DataGrid::fitColumn);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { columnClicked(index.column()); });
    // Moving through the cells with the keyboard selects the variable under the cursor too.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    columnClicked(current.column());
                }
            });
}

void DataGrid::display(std::shared_ptr<const DataTable> table, std::int64_t start, bool landAtEnd,
                       bool keepPlace, std::shared_ptr<const std::vector<std::int64_t>> rows) {
    const std::int64_t before = model.start();
    const Place was = place();
    const std::int64_t firstRowBefore = model.rowCount() > 0 ? model.fileRow(0) : -1;
    const bool rebuilt = model.showPage(std::move(table), start, std::move(rows));
    const bool otherRows = model.rowCount() > 0 && model.fileRow(0) != firstRowBefore;
    if (rebuilt && keepPlace && start == before) {
        // The same rows in a table that has grown: the user stays where they were.
        setColumnHidden(0, true);
        applyColumnWidths();
        sizeRowHeader();
        returnTo(was);
        return;
    }
    if (rebuilt) {
        setColumnHidden(0, true);
        fittingAll = false;
        fitted.assign(static_cast<std::size_t>(model.columnCount()), false);
        applyColumnWidths();
    }
    if (rebuilt || start != before || otherRows) {
        sizeRowHeader();
        if (landAtEnd) {
            scrollToBottom();
        } else {
            scrollToTop();
        }
        if (fittingAll) {
            fitColumnsInView();
        }
    }
}

DataGrid::Place DataGrid::place() const {
    const QModelIndex current = currentIndex();
    return {current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1,
            horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void DataGrid::returnTo(const Place& place) {
    if (place.row >= 0 && place.row < model.rowCount() && place.column < model.columnCount()) {
        setCurrentIndex(model.index(place.row, place.column));
    }
    horizontalScrollBar()->setValue(place.across);
    verticalScrollBar()->setValue(place.down);
}

void DataGrid::sizeRowHeader() {
    // As wide as the widest number on the page, so that row 1,000,000 reads in full; a sorted
    // view's rows hold any numbers of the file.
    std::int64_t largest = model.start() + model.rowCount();
    for (int row = 0; row < model.rowCount(); ++row) {
        largest = std::max(largest, model.fileRow(row) + 1);
    }
    const QString widest = QString::number(largest);
    const QFontMetrics metrics(verticalHeader()->font());
    const int width = metrics.horizontalAdvance(widest) + metrics.averageCharWidth() +
                      2 * RowNumberHeader::padding;
    verticalHeader()->setMinimumWidth(std::max(rowColumnWidth, width));
}

void DataGrid::applyColumnWidths() {
    const int columns = model.columnCount();
    if (columns == 0) {
        return;
    }
    // Most names are short and get the narrowest width, which is the header's default: only
    // columns of another width are sized one by one, since a header resized 100,000 times lays
    // itself out as often.
    const std::vector<Variable>& variables = model.table()->variables();
    for (int column = 1; column < columns; ++column) {
        // SPSS's own column width, where the file gives one (Stata's is its format's).
        const Variable& variable = variables[static_cast<std::size_t>(column - 1)];
        const int fileWidth =
            variable.format.starts_with('%') ? 0 : fileColumnWidth(variable.layout.width);
        if (const int width =
                std::max(variableColumnWidthOfUtf8(model.headerTitle(column)), fileWidth);
            width != horizontalHeader()->sectionSize(column)) {
            setColumnWidth(column, width);
        }
    }
}

int DataGrid::sizeHintForColumn(int column) const {
    return std::min(QTableView::sizeHintForColumn(column), widestFittedColumn);
}

void DataGrid::fitColumn(int column) {
    if (column < 1 || column >= model.columnCount()) {
        return;
    }
    const int header = horizontalHeader()->sectionSizeHint(column);
    const int width = std::min(std::max(sizeHintForColumn(column), header), widestFittedColumn);
    setColumnWidth(column, std::max(width, variableColumnMinimumWidth));
    if (static_cast<std::size_t>(column) < fitted.size()) {
        fitted[static_cast<std::size_t>(column)] = true;
    }
}

void DataGrid::fitAllColumns() {
    fittingAll = true;
    std::fill(fitted.begin(), fitted.end(), false);
    fitColumnsInView();
}

void DataGrid::fitColumnsInView() {
    // Fitting a column can widen it and bring fewer columns into view; measure until the view is
    // full of fitted columns.
    for (int pass = 0; pass < 4; ++pass) {
        const int first = std::max(1, columnAt(0));
        int last = columnAt(viewport()->width() - 1);
        if (last < 0) {
            last = model.columnCount() - 1;
        }
        bool changed = false;
        for (int column = first; column <= last; ++column) {
            if (static_cast<std::size_t>(column) < fitted.size() &&
                !fitted[static_cast<std::size_t>(column)]) {
                fitColumn(column);
                changed = true;
            }
        }
        if (!changed) {
            return;
        }
    }
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (fittingAll && dx != 0) {
        fitColumnsInView();
    }
}

void DataGrid::setVariableLabelHeaders(bool on) {
    if (on != model.variableLabelHeaders()) {
        model.setVariableLabelHeaders(on);
        applyColumnWidths();
    }
}

std::int64_t DataGrid::edgeVariable(bool last) const {
    const QHeaderView* header = horizontalHeader();
    const int count = header->count();
    for (int step = 0; step < count; ++step) {
        const int logical = header->logicalIndex(last ? count - 1 - step : step);
        // Column 0 holds no variable.
        if (logical >= 1 && !header->isSectionHidden(logical)) {
            return logical - 1;
        }
    }
    return -1;
}

void DataGrid::focusCell(int row, int column, bool wholeRow) {
    const QModelIndex index = model.index(row, column);
    if (!index.isValid()) {
        return;
    }
    QItemSelectionModel::SelectionFlags selection = QItemSelectionModel::ClearAndSelect;
    if (wholeRow) {
        selection |= QItemSelectionModel::Rows;
    }
    selectionModel()->setCurrentIndex(index, selection);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The keys that follow (arrows, Ctrl+C) are for the cell just found.
    setFocus(Qt::OtherFocusReason);
}

void DataGrid::revealVariable(std::int64_t variable) {
    const int column = static_cast<int>(variable) + 1;
    if (column < 1 || column >= model.columnCount()) {
        return;
    }
    chosenColumn = column;
    model.setChosenVariable(variable);
    revealPending = true;
    revealChosenColumn();
}

void DataGrid::revealChosenColumn() {
    // A grid not yet shown has no width of its own to measure against; it scrolls once it has.
    if (!revealPending || !isVisible() || chosenColumn >= model.columnCount()) {
        return;
    }
    revealPending = false;
    const int left = columnViewportPosition(chosenColumn);
    const int width = columnWidth(chosenColumn);
    const int room = viewport()->width();
    if (left >= 0 && left + width <= room) {
        return;
    }
    // In the middle of the view, where the eye is; scroll positions are pixels here.
    const int position = horizontalHeader()->sectionPosition(chosenColumn);
    horizontalScrollBar()->setValue(position - std::max(0, (room - width) / 2));
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    revealChosenColumn();
}

void DataGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    revealChosenColumn();
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    // Coming in by the keyboard, the current cell is the chosen variable's on the first row shown,
    // not the first column's, which would choose another variable.
    if (!currentIndex().isValid() && event->reason() != Qt::MouseFocusReason) {
        const QModelIndex start = model.index(std::max(0, rowAt(0)), chosenColumn);
        if (start.isValid()) {
            selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
        }
    }
    QTableView::focusInEvent(event);
}

QString DataGrid::selectedText(Presentation presentation) const {
    return selectionText(model, selectionModel()->selectedIndexes(), presentation);
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QCoreApplication::translate("Lumetra", "Copy"), this,
                   [this] { emit copyRequested(false); });
    menu.addAction(QCoreApplication::translate("Lumetra", "Copy with Labels"), this,
                   [this] { emit copyRequested(true); });
    menu.exec(event->globalPos());
}

void DataGrid::showColumns(const std::vector<std::size_t>& variables) {
    QHeaderView* header = horizontalHeader();
    const int count = model.columnCount();
    // Asked at every page turn: a table of 100,000 variables is gone through only when the
    // choice (or the table) has changed.
    if (count <= 1 || (model.table() == columnsShownFor && variables == columnsShown)) {
        return;
    }
    columnsShownFor = model.table();
    columnsShown = variables;
    std::vector<bool> shown(static_cast<std::size_t>(count), variables.empty());
    for (const std::size_t variable : variables) {
        if (variable + 1 < shown.size()) {
            shown[variable + 1] = true;
        }
    }
    // A hidden column's section is only hidden: its width stays for when it is shown again.
    hidingColumns = true;
    for (int column = 1; column < count; ++column) {
        if (header->isSectionHidden(column) == shown[static_cast<std::size_t>(column)]) {
            header->setSectionHidden(column, !shown[static_cast<std::size_t>(column)]);
        }
    }
    hidingColumns = false;
    // The shown columns take, in the order given (for all variables, the table's), the places
    // shown columns hold now; hidden ones keep theirs. So hiding moves nothing and a variable
    // moved a place moves one section: a header of 100,000 sections set in order section by
    // section would take minutes.
    std::vector<int> wanted;
    if (variables.empty()) {
        for (int column = 1; column < count; ++column) {
            wanted.push_back(column);
        }
    } else {
        for (const std::size_t variable : variables) {
            wanted.push_back(static_cast<int>(variable) + 1);
        }
    }
    if (variables.empty() && !header->sectionsMoved()) {
        return;
    }
    std::vector<int> standing;
    for (;;) {
        standing.clear();
        for (int visual = 1; visual < count; ++visual) {
            const int logical = header->logicalIndex(visual);
            if (shown[static_cast<std::size_t>(logical)]) {
                standing.push_back(logical);
            }
        }
        const auto [there, due] =
            std::mismatch(standing.begin(), standing.end(), wanted.begin(), wanted.end());
        if (there == standing.end() || due == wanted.end()) {
            return;
        }
        header->moveSection(header->visualIndex(*due), header->visualIndex(*there));
    }
}

void DataGrid::columnClicked(int column) {
    if (column >= 1) {
        emit variableClicked(column - 1);
    }
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested(false);
        return;
    }
    // Shift+F10 opens the context menu, as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QModelIndex at = currentIndex();
        const QRect cell = at.isValid() ? visualRect(at) : QRect();
        const QPoint position = cell.isValid() ? cell.center() : viewport()->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, position,
                                    viewport()->mapToGlobal(position));
        contextMenuEvent(&menuEvent);
        return;
    }
    const bool control = event->modifiers() == Qt::ControlModifier;
    if (control && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        const bool last = event->key() == Qt::Key_End;
        emit tableEdgeRequested(last, edgeVariable(last));
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && event->key() == Qt::Key_Right) {
        emit pageKeyPressed(+1, false);
        return;
    }
    if (alt && event->key() == Qt::Key_Left) {
        emit pageKeyPressed(-1, false);
        return;
    }
    // Down on the page's last row and Up on its first go on to the next or previous page, as if
    // the table had no pages.
    if (event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        if (event->key() == Qt::Key_Down && currentIndex().row() == model.rowCount() - 1) {
            emit pageKeyPressed(+1, false);
            return;
        }
        if (event->key() == Qt::Key_Up && currentIndex().row() == 0) {
            emit pageKeyPressed(-1, true);
            return;
        }
    }
    // Page Down and Up move a screen at a time, as in any table; only past the page's last (or
    // first) screen do they turn the page, so that paging by keyboard reads every row.
    const QScrollBar* bar = verticalScrollBar();
    if (event->key() == Qt::Key_PageDown && bar->value() >= bar->maximum()) {
        const QModelIndex at = currentIndex();
        if (!at.isValid() || at.row() >= model.rowCount() - 1) {
            emit pageKeyPressed(+1, false);
            return;
        }
    }
    if (event->key() == Qt::Key_PageUp && bar->value() <= bar->minimum()) {
        const QModelIndex at = currentIndex();
        if (!at.isValid() || at.row() == 0) {
            emit pageKeyPressed(-1, true);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace lumetra::app
