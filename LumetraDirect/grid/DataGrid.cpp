#include "LumetraDirect/grid/DataGrid.h"

#include "LumetraDirect/grid/ColumnWidth.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace lumetra::app {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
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

void DataGrid::columnClicked(int column) {
    if (column >= 1) {
        emit variableClicked(column - 1);
    }
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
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
