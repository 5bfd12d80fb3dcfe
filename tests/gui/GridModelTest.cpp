#include "LumetraDirect/grid/ColumnWidth.h"
#include "LumetraDirect/grid/DataGrid.h"
#include "LumetraDirect/widgets/Colors.h"
#include "SmallTables.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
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
    model.setRowReader([&](const DataTable& source, std::int64_t index) {
        ++reads;
        if (index == 3) {
            throw std::runtime_error("broken");
        }
        return source.row(index);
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
}

TEST(DataGrid, WidthsClicksAndPagesKeepColumns) {
    auto table = DataTable::open(lumetra::testing::fixture("mixed-plain.sav"));
    DataGrid grid;
    grid.resize(900, 400);
    grid.display(table, 0);
    grid.show();
    EXPECT_EQ(grid.columnWidth(0), rowColumnWidth);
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

} // namespace
} // namespace lumetra::app
