#include "GuiTestSupport.h"
#include "LumetraDirect/dictionary/ComparisonPanel.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace lumetra::app {
namespace {

using testing::TestWindow;
using testing::waitUntil;

using lumetra::testing::numberCells;

// File ▸ Compare With…: the panel lists the differences, the grid marks the differing cells
// (their tool tip says the other file's value), an entry goes to its cell, and closing the
// panel ends the marks.
TEST(Comparison, ThePanelListsTheDifferencesAndTheGridMarksThem) {
    lumetra::testing::ScratchDirectory folder;
    lumetra::testing::makeTable(
        folder, {{"id", numberCells({1, 2, 3})}, {"income", numberCells({10, 20, 30})}},
        "ours.sav");
    lumetra::testing::makeTable(
        folder, {{"id", numberCells({1, 2, 3})}, {"income", numberCells({10, 25, 30})}},
        "theirs.sav");
    TestWindow window;
    ASSERT_TRUE(window.open(folder / "ours.sav"));
    window->session().select(0);
    window.panels->filesToOpen = {QString::fromStdString((folder / "theirs.sav").string())};
    window->compareWith();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->comparisonShown(); }));
    ComparisonPanel& panel = *window->comparisonShown();
    EXPECT_TRUE(panel.overviewShown().contains("1 differing cell"))
        << panel.overviewShown().toStdString();

    const GridModel& grid = window->dataArea().grid().gridModel();
    EXPECT_TRUE(grid.isMarked(1, 2)); // row 2, income (column 0 is the row number)
    EXPECT_FALSE(grid.isMarked(0, 2));
    EXPECT_FALSE(grid.isMarked(1, 1));
    EXPECT_TRUE(grid.data(grid.index(1, 2), Qt::ToolTipRole)
                    .toString()
                    .contains("In \u201Ctheirs.sav\u201D: 25"));

    // The cell's entry: under "Cells", the variable's line, its first cell.
    QTreeWidget& list = panel.list();
    QTreeWidgetItem* cells = list.topLevelItem(2);
    ASSERT_NE(cells, nullptr);
    ASSERT_GT(cells->childCount(), 0);
    QTreeWidgetItem* cell = cells->child(0)->child(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(0).toStdString(), "row 2: 20 \u2192 25");
    // Enter on it, as the keyboard gets there: the variable is chosen and the panel stays.
    list.setCurrentItem(cell);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window->state().selected, 1);
    EXPECT_TRUE(panel.isVisible());

    panel.close();
    ASSERT_TRUE(waitUntil([&] { return window->comparisonShown() == nullptr; }));
    EXPECT_FALSE(grid.isMarked(1, 2));

    // A file that cannot be read says so, naming it; the table stays.
    window.panels->filesToOpen = {QString::fromStdString((folder / "gone.sav").string())};
    window->compareWith();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_FALSE(window.alerts.isEmpty());
    EXPECT_TRUE(window.alerts.back().startsWith("Cannot open \u201Cgone.sav\u201D: No such file"))
        << window.alerts.back().toStdString();
    EXPECT_TRUE(window->state().table);
}

} // namespace
} // namespace lumetra::app
