#include "LumetraDirect/grid/ColumnWidth.h"
#include "LumetraDirect/grid/DataGrid.h"
#include "LumetraDirect/widgets/Colors.h"
#include "SmallTables.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace lumetra::app {
namespace {

QVariant at(const GridModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role);
}

Qt::Alignment alignmentAt(const GridModel& model, int row, int column) {
    return at(model, row, column, Qt::TextAlignmentRole).value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
}

// mixed-plain.sav: id, score, q1 (labelled, 9 missing), q2, name (text, "NA" missing), essay,
// weight.
TEST(GridModel, TextsColoursAlignmentAndToolTips) {
    auto table = DataTable::open(lumetra::testing::fixture("mixed-plain.sav"));
    GridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.showPage(table, 0);
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), "Row");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole), "name");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::ToolTipRole), "Name");

    EXPECT_EQ(at(model, 0, 0), "1");
    EXPECT_EQ(alignmentAt(model, 0, 0), Qt::AlignRight);

    EXPECT_EQ(at(model, 1, 2), ". \u00B7 missing"); // system-missing number
    EXPECT_EQ(alignmentAt(model, 1, 2), Qt::AlignRight);
    EXPECT_EQ(at(model, 1, 2, Qt::ForegroundRole).value<QColor>(), missingColor());

    EXPECT_EQ(at(model, 0, 3), "1");
    EXPECT_EQ(at(model, 0, 3, Qt::ToolTipRole), "Disagree");
    EXPECT_FALSE(at(model, 0, 3, Qt::ForegroundRole).isValid());
    EXPECT_EQ(at(model, 1, 3), "9 \u00B7 missing"); // user-missing value, labelled
    EXPECT_EQ(at(model, 1, 3, Qt::ToolTipRole), "No answer");
    EXPECT_EQ(at(model, 2, 4), "99 \u00B7 missing");
    EXPECT_EQ(at(model, 2, 4, Qt::ToolTipRole), "99 \u00B7 missing"); // no label: the text itself

    EXPECT_EQ(at(model, 0, 5), "Plain");
    EXPECT_EQ(alignmentAt(model, 0, 5), Qt::AlignLeft);
    EXPECT_EQ(at(model, 4, 5), "NA \u00B7 missing");
    EXPECT_EQ(at(model, 4, 5, Qt::ToolTipRole), "Not asked");
    EXPECT_EQ(alignmentAt(model, 4, 5), Qt::AlignLeft);
    EXPECT_EQ(at(model, 3, 1), "4");

    // Display formats: score's F8.2 writes two decimals, q2's F4.1 one; a copy stays exact.
    model.setPresentation({.displayFormats = true});
    EXPECT_EQ(at(model, 0, 2), "2.50");
    EXPECT_EQ(at(model, 2, 4), "99.0 \u00B7 missing");
    EXPECT_EQ(model.cellText(0, 2, {}), "2.5");
}

TEST(GridModel, ReadsEachRowOncePerPageAndShowsReadErrors) {
    lumetra::testing::ScratchDirectory folder;
    std::vector<Cell> values;
    for (int i = 0; i < 201; ++i) {
        values.push_back(Cell::number(i));
    }
    auto table = lumetra::testing::makeTable(folder, {{"x", values}});
    GridModel model;
    int reads = 0;
    model.setRowReader(
        [&](const DataTable& source, std::int64_t index, std::size_t first, std::size_t count) {
            ++reads;
            if (index == 3) {
                throw std::runtime_error("broken");
            }
            return source.row(index, first, count);
        });
    EXPECT_TRUE(model.showPage(table, 0));
    EXPECT_EQ(model.rowCount(), 200);
    for (int row = 0; row < 200; ++row) {
        at(model, row, 1);
        at(model, row, 1, Qt::ToolTipRole);
    }
    EXPECT_EQ(reads, 200 + 1); // the broken row is tried again
    EXPECT_EQ(at(model, 3, 1), "Read error");
    EXPECT_EQ(at(model, 3, 0), "4");
    reads = 0;
    EXPECT_FALSE(model.showPage(table, 0)); // same table, same page: nothing to do
    at(model, 10, 1);
    EXPECT_EQ(reads, 0);

    EXPECT_FALSE(model.showPage(table, 200));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(at(model, 0, 0), "201");
    EXPECT_EQ(at(model, 0, 1), "200");
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(model.showPage(table, 400));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GridModel, EmptyTablesStillHaveTheirColumns) {
    auto noRows = DataTable::open(lumetra::testing::fixture("no-rows.sav"));
    GridModel model;
    model.showPage(noRows, 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3); // Row, x, y
}

TEST(ColumnWidth, FollowsTheTitlesLength) {
    EXPECT_EQ(variableColumnWidth("ab"), 88);
    EXPECT_EQ(variableColumnWidth("abcdefghij"), 110);
    EXPECT_EQ(variableColumnWidth(QString(20, 'x')), 190);
    EXPECT_EQ(variableColumnWidth(QString(40, 'x')), 190);
    // Twelve user-perceived characters, one of them e + a combining accent.
    EXPECT_EQ(variableColumnWidth(QString::fromUtf8("cafe\u0301-au-lait")), 126);
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F1E9\U0001F1EA")), 1); // a flag
    // The UTF-8 titles the grid sizes its columns by agree, ASCII or not.
    for (const char* title : {"", "age", "cafe\u0301-au-lait", "a rather long variable label"}) {
        EXPECT_EQ(variableColumnWidthOfUtf8(title), variableColumnWidth(QString::fromUtf8(title)))
            << title;
    }
}

TEST(DataGrid, WidthsClicksAndPagesKeepColumns) {
    auto table = DataTable::open(lumetra::testing::fixture("mixed-plain.sav"));
    DataGrid grid;
    grid.resize(900, 400);
    grid.display(table, 0);
    grid.show();
    EXPECT_TRUE(grid.isColumnHidden(0)); // the numbers are the vertical header
    EXPECT_GE(grid.verticalHeader()->width(), rowColumnWidth);
    EXPECT_EQ(grid.columnWidth(1), 88);
    QSignalSpy clicked(&grid, &DataGrid::variableClicked);
    emit grid.horizontalHeader()->sectionClicked(3);
    emit grid.horizontalHeader()->sectionClicked(0); // "Row": nothing
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.gridModel().index(2, 2)).center());
    // The header click, then the cell (whose click also moves the current cell: the same variable).
    ASSERT_GE(clicked.count(), 2);
    EXPECT_EQ(clicked.first().at(0).toLongLong(), 2);
    EXPECT_EQ(clicked.last().at(0).toLongLong(), 1);

    grid.setColumnWidth(2, 150);
    grid.display(table, 0); // another selection only: nothing changes
    EXPECT_EQ(grid.columnWidth(2), 150);
    grid.setColumnWidth(2, 20); // narrower than a variable column may be
    EXPECT_EQ(grid.columnWidth(2), variableColumnMinimumWidth);
    auto again = DataTable::open(lumetra::testing::fixture("mixed-plain.sav"));
    grid.display(again, 0); // another table object: columns rebuilt
    EXPECT_EQ(grid.columnWidth(2), 88);
}

// A wide table keeps only the cells around those on screen; any cell still reads right, and a
// copy along a row reads it once.
TEST(GridModel, WideRowsKeepAWindowOfColumns) {
    lumetra::testing::ScratchDirectory folder;
    const std::size_t variables = GridModel::columnWindow * 3;
    std::vector<lumetra::testing::ColumnSpec> columns;
    for (std::size_t variable = 0; variable < variables; ++variable) {
        std::string name = "v"; // in pieces: GCC 12 at -O3 warns on "v" + to_string
        name += std::to_string(variable);
        columns.push_back({name,
                           {Cell::number(static_cast<double>(variable)),
                            Cell::number(static_cast<double>(variable) + 0.5)}});
    }
    const auto table = lumetra::testing::makeTable(folder, columns, "wide.sav");
    GridModel model;
    std::vector<std::size_t> widths;
    model.setRowReader(
        [&](const DataTable& source, std::int64_t index, std::size_t first, std::size_t count) {
            auto cells = source.row(index, first, count);
            widths.push_back(cells.size());
            return cells;
        });
    model.showPage(table, 0);
    const int lastColumn = static_cast<int>(variables);
    for (const int column : {1, lastColumn, 300, 2, lastColumn - 1}) {
        EXPECT_EQ(at(model, 1, column).toString(), QString::number(column - 1) + ".5") << column;
    }
    for (const std::size_t width : widths) {
        EXPECT_LE(width, GridModel::columnWindow);
    }
    widths.clear();
    Presentation stored;
    for (const int column : {1, 400, lastColumn}) {
        EXPECT_EQ(model.cellText(0, column, stored), QString::number(column - 1)) << column;
    }
    EXPECT_LE(widths.size(), 2u); // the window's row, and the whole row once
}

// A grid of that size on screen, showing many-rows.sav: index, half, text ("row 0" …
// "row 19999"), 20,000 rows.
struct ManyRowsGrid {
    std::shared_ptr<const DataTable> table =
        DataTable::open(lumetra::testing::fixture("many-rows.sav"));
    DataGrid grid;

    ManyRowsGrid(int width, int height) {
        grid.resize(width, height);
        grid.show();
        grid.display(table, 0);
    }
};

TEST(DataGrid, RowNumbersAreReadableAndNeverTheCurrentCell) {
    ManyRowsGrid shown(900, 400);
    auto& [table, grid] = shown;
    const QFontMetrics metrics(grid.verticalHeader()->font());
    const std::pair<std::int64_t, const char*> pages[] = {{0, "200"}, {19800, "20000"}};
    for (const auto& [start, widest] : pages) {
        grid.display(table, start);
        QApplication::processEvents();
        EXPECT_GE(grid.verticalHeader()->width(), metrics.horizontalAdvance(widest) + 8) << widest;
        EXPECT_EQ(grid.gridModel().headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
                  QString::number(start + 1));
    }
    // Scrolled sideways, the numbers stay at the left edge.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    // Ctrl+Home lands on the first variable's cell, never on a row number.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST(DataGrid, PageKeysMoveAScreenAndTurnThePageOnlyPastItsEdge) {
    ManyRowsGrid shown(600, 300);
    auto& [table, grid] = shown;
    QSignalSpy turned(&grid, &DataGrid::pageKeyPressed);
    grid.setFocus();
    grid.focusCell(0, 1);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(turned.count(), 0);
    EXPECT_GT(grid.currentIndex().row(), 0);
    EXPECT_LT(grid.currentIndex().row(), 20); // one screen, not the whole page
    for (int press = 0; press < 40 && turned.isEmpty(); ++press) {
        QTest::keyClick(&grid, Qt::Key_PageDown);
    }
    ASSERT_EQ(turned.count(), 1); // past the last screen: the next page, from its top
    EXPECT_EQ(turned.first().at(0).toInt(), +1);
    EXPECT_FALSE(turned.first().at(1).toBool());
    grid.display(table, 200);
    grid.focusCell(0, 1);
    turned.clear();
    QTest::keyClick(&grid, Qt::Key_PageUp);
    ASSERT_EQ(turned.count(), 1); // at the top: the previous page, from its bottom
    EXPECT_EQ(turned.first().at(0).toInt(), -1);
    EXPECT_TRUE(turned.first().at(1).toBool());
    turned.clear();
    QTest::keyClick(&grid, Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(turned.count(), 1);
    EXPECT_EQ(turned.first().at(0).toInt(), +1);
}

TEST(DataGrid, FitsColumnsToTheirCellsUpToACap) {
    ManyRowsGrid shown(900, 300);
    auto& [table, grid] = shown;
    grid.setColumnWidth(3, variableColumnMinimumWidth); // "text": "row 0" … cut off now
    grid.fitColumn(3);
    const int fitted = grid.columnWidth(3);
    EXPECT_GE(fitted, grid.fontMetrics().horizontalAdvance("row 199"));
    EXPECT_LE(fitted, DataGrid::widestFittedColumn);
    grid.display(table, 200); // the user's widths stay on another page
    EXPECT_EQ(grid.columnWidth(3), fitted);
    grid.setColumnWidth(3, variableColumnMinimumWidth);
    grid.fitAllColumns();
    EXPECT_EQ(grid.columnWidth(3), fitted);
}

} // namespace
} // namespace lumetra::app
