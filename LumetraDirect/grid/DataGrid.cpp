#include "LumetraDirect/grid/DataGrid.h"

#include "LumetraDirect/grid/ColumnWidth.h"
#include "LumetraDirect/grid/SelectionText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace lumetra::app {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Ranges, whole columns (their headers) and whole rows (their numbers) can be copied.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(25);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(rowColumnMinimumWidth);
    horizontalHeader()->setDefaultSectionSize(variableColumnWidth(QString()));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::columnClicked);
    // The header has one minimum for every section; variable columns keep a wider one.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (column >= 1 && width < variableColumnMinimumWidth) {
                    horizontalHeader()->resizeSection(column, variableColumnMinimumWidth);
                }
            });
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { columnClicked(index.column()); });
    connect(this, &QTableView::pressed, this, [this](const QModelIndex& index) {
        if (index.column() == 0) {
            selectRow(index.row());
        }
    });
    // Moving through the cells with the keyboard selects the variable under the cursor too.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    columnClicked(current.column());
                }
            });
}

void DataGrid::display(std::shared_ptr<const DataTable> table, std::int64_t start) {
    const std::int64_t before = model.start();
    const bool rebuilt = model.showPage(std::move(table), start);
    if (rebuilt) {
        applyColumnWidths();
    }
    if (rebuilt || start != before) {
        scrollToTop();
    }
}

void DataGrid::applyColumnWidths() {
    const int columns = model.columnCount();
    if (columns == 0) {
        return;
    }
    setColumnWidth(0, rowColumnWidth);
    // Most names are short and get the narrowest width, which is the header's default: only
    // columns of another width are sized one by one, since a header resized 100,000 times lays
    // itself out as often.
    for (int column = 1; column < columns; ++column) {
        const QString title = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (const int width = variableColumnWidth(title);
            width != horizontalHeader()->sectionSize(column)) {
            setColumnWidth(column, width);
        }
    }
}

void DataGrid::setVariableLabelHeaders(bool on) {
    if (on != model.variableLabelHeaders()) {
        model.setVariableLabelHeaders(on);
        applyColumnWidths();
    }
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
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_PageDown || (alt && event->key() == Qt::Key_Right)) {
        emit pageKeyPressed(+1);
        return;
    }
    if (event->key() == Qt::Key_PageUp || (alt && event->key() == Qt::Key_Left)) {
        emit pageKeyPressed(-1);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace lumetra::app
