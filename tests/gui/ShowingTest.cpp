// Ways of showing and reaching the cells: labels, dates, header labels, frequency tables,
// copying, going to a row, finding a value and reading a file in another encoding.
#include "GuiTestSupport.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/dictionary/FrequencyTable.h"
#include "LumetraDirect/grid/SelectionText.h"
#include "LumetraDirect/panels/EncodingChoices.h"
#include "LumetraDirect/window/DataArea.h"
#include "SmallTables.h"

#include <QAction>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace lumetra::app {
namespace {

using lumetra::testing::fixture;
using testing::TestWindow;
using testing::waitUntil;

// Column 0 of the grid holds the row number, so variable i of the table is at column i + 1: in
// dates.sav, "day" is variable 0 and column 1.
QVariant at(const GridModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role);
}

// dates.sav: day (DATE11, "Interview day"), stamp (DATETIME20), answer (1 = Yes, 2 = No; 3).
TEST(GridModel, ShowsLabelsDatesAndHeaderLabelsFromTheRowsAlreadyRead) {
    auto table = DataTable::open(fixture("dates.sav"));
    GridModel model;
    int reads = 0;
    // The reader passes each request on to the table and only counts it. It is set before the page
    // is shown, so no read of these rows escapes the count.
    model.setRowReader(
        [&](const DataTable& source, std::int64_t index, std::size_t first, std::size_t count) {
            ++reads;
            return source.row(index, first, count);
        });
    model.showPage(table, 0);
    EXPECT_EQ(at(model, 0, 1), "13929840000");
    EXPECT_EQ(at(model, 0, 3), "1");
    EXPECT_EQ(at(model, 0, 3, Qt::ToolTipRole), "Yes");
    // Row 0 was read by the checks above; these two calls touch rows 1 and 2 and drop the values.
    // Without them, the checks on those rows further down could cause a first read and raise the
    // count.
    at(model, 1, 1);
    at(model, 2, 1);
    const int readsBefore = reads; // every row of the page

    model.setPresentation({.valueLabels = true, .isoDates = true});
    // SPSS stores a date as seconds since 14 October 1582: 13929840000 / 86400 is 161225 whole
    // days, which ends at 2024-03-15.
    EXPECT_EQ(at(model, 0, 1), "2024-03-15");
    EXPECT_EQ(at(model, 0, 1, Qt::ToolTipRole), "13929840000"); // the stored value
    EXPECT_EQ(at(model, 0, 2), "2024-03-15 13:45:00");
    EXPECT_EQ(at(model, 1, 3), "No");
    // With labels on, cell and tooltip trade places: the cell shows "No" and the tooltip the
    // stored 2. With labels off it was the cell that showed the code and the tooltip the label.
    EXPECT_EQ(at(model, 1, 3, Qt::ToolTipRole), "2");
    EXPECT_EQ(at(model, 2, 3), "3"); // unlabelled
    // A change of presentation only formats rows already held, so the count must not move even
    // though cells of all three rows were asked for again.
    EXPECT_EQ(reads, readsBefore);

    // The whole presentation is replaced, not merged, so isoDates has to be repeated here to stay
    // on. Labels go back to codes while dates keep their ISO form.
    model.setPresentation({.valueLabels = false, .isoDates = true});
    EXPECT_EQ(at(model, 1, 3), "2");
    EXPECT_EQ(at(model, 1, 1), "2024-03-16");

    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), "day");
    model.setVariableLabelHeaders(true);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), "Interview day");
    // A header showing the label keeps the variable's name within reach as its tooltip.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), "day");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole), "stamp"); // has no label
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), "Row");
}

TEST(SelectionText, CopiesAsTabSeparatedTextThatSpreadsheetsPaste) {
    lumetra::testing::ScratchDirectory folder;
    // Only 1 has a label in "n", so a copy with labels must fall back to the number for 2. The
    // texts in "t" hold a tab, double quotes and a line break, the characters that would break a
    // tab-separated copy if left unquoted.
    auto table = lumetra::testing::makeTable(
        folder, {{"n", {Cell::number(1), Cell::number(2)}, false, {}, {{1, "One"}}},
                 {"t", {Cell::text("a\tb"), Cell::text("say \"hi\"\nbye")}, true}});
    GridModel model;
    model.showPage(table, 0);
    // Builds a selection from (row, column) pairs in grid coordinates, where column 0 is the row
    // number. The pairs need not form a rectangle, which a single QItemSelection range could not
    // express.
    auto cells = [&](std::initializer_list<std::pair<int, int>> positions) {
        QModelIndexList list;
        for (auto [row, column] : positions) {
            list.push_back(model.index(row, column));
        }
        return list;
    };
    struct Case {
        QModelIndexList selected;
        Presentation presentation;
        QString expected;
    };
    // Each copy starts with a line of names for the columns that are selected, and each line ends
    // with a line break. Fields with a tab, quote or line break are quoted and inner quotes
    // doubled. In the third case (0,1) and (1,2) span two columns, so the first row ends in an
    // empty field and the second begins with one. A row number alone gives an empty text, without
    // even a header line.
    const Case cases[] = {
        // Whole rows, their row numbers included in the selection but not in the copy.
        {cells({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}),
         {},
         "n\tt\n1\t\"a\tb\"\n2\t\"say \"\"hi\"\"\nbye\"\n"},
        {cells({{0, 1}, {1, 1}}), {.valueLabels = true}, "n\nOne\n2\n"},
        // Not a rectangle: the gaps stay empty.
        {cells({{0, 1}, {1, 2}}), {}, "n\tt\n1\t\n\t\"say \"\"hi\"\"\nbye\"\n"},
        {cells({{0, 0}}), {}, ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(selectionText(model, test.selected, test.presentation), test.expected);
    }
}

TEST(Window, TogglesShowLabelsDatesAndHeaderLabels) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dates.sav")));
    GridModel& model = window->dataArea().grid().gridModel();
    // Triggering a checkable action flips it: this call turns labels on, and the second one below
    // turns them off again. Dates are still raw here, which shows that the toggles are
    // independent.
    window->dataArea().actions().valueLabels->trigger();
    EXPECT_TRUE(window->state().view.presentation.valueLabels);
    EXPECT_EQ(at(model, 0, 3), "Yes");
    EXPECT_EQ(at(model, 0, 1), "13929840000");
    window->dataArea().actions().dates->setChecked(true);
    EXPECT_EQ(at(model, 0, 1), "2024-03-15");
    window->dataArea().actions().variableLabels->setChecked(true);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole), "Agrees");
    window->dataArea().actions().valueLabels->trigger();
    EXPECT_EQ(at(model, 0, 3), "1");
}

TEST(Window, ShowsTheFrequencyTableOfTheSelectedVariable) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    window->session().select(3); // q2: 1, 2 valid; 8.5, 9 and 99 missing
    // The frequencies are not there as soon as the variable is selected, so the table may be
    // looked at only after they have reached the state.
    ASSERT_TRUE(waitUntil([&] { return window->state().frequencies.has_value(); }));
    FrequencyTable& table = window->dataArea().detail().frequencyTable();
    ASSERT_EQ(table.rowsShown(), 6); // five values and the total
    EXPECT_EQ(table.cellShown(0, 0), "1");
    EXPECT_EQ(table.cellShown(0, 1), "Disagree");
    // The valid values come first. They are only 1 and 2, so the cumulative percent is already
    // complete at the second row, before the missing values.
    EXPECT_EQ(table.cellShown(1, 5), "100.0"); // cumulative over the valid values
    EXPECT_EQ(table.cellShown(3, 1), "No answer");
    EXPECT_EQ(table.cellShown(3, 4), ""); // a missing value has no valid percent
    EXPECT_EQ(table.cellShown(5, 0), "Total");
    // The total counts valid and missing cases alike: five values, each occurring once.
    EXPECT_EQ(table.cellShown(5, 2), "5");

    window->session().select(4); // name, a text variable: no statistics, but frequencies
    ASSERT_TRUE(waitUntil([&] { return window->state().frequencies.has_value(); }));
    EXPECT_FALSE(window->dataArea().detail().statisticsVisible());
    EXPECT_EQ(table.rowsShown(), 6);
}

TEST(Window, CopiesTheSelectedCellsToTheClipboard) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dates.sav")));
    window->dataArea().actions().dates->setChecked(true);
    DataGrid& grid = window->dataArea().grid();
    GridModel& model = grid.gridModel();
    // The range runs from the first to the last variable of two rows and leaves out column 0, the
    // row numbers.
    grid.selectionModel()->select(QItemSelection(model.index(0, 1), model.index(1, 3)),
                                  QItemSelectionModel::ClearAndSelect);
    // A plain copy gives the stored values even though the grid is showing dates at this moment.
    window->dataArea().copySelection(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "day\tstamp\tanswer\n13929840000\t13929889500\t1\n13929926400\t13929930000\t2\n");
    // The copy with labels writes Yes and No although the value label toggle was never switched on
    // in this window. The stamp is a date with its time of day: 13929889500 is 49500 seconds, or
    // 13:45, past the midnight of 13929840000.
    window->dataArea().copySelection(true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "day\tstamp\tanswer\n2024-03-15\t2024-03-15 13:45:00\tYes\n"
              "2024-03-16\t2024-03-16 01:00:00\tNo\n");
}

// many-rows.sav: index, half, text ("row 0" … "row 19999"), 20,000 rows.
TEST(Window, GoesToARowOnItsPage) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    // The panels stand in for the dialogs: goToRow() without a number takes the one set here.
    window.panels->rowNumber = 1234;
    window->goToRow();
    // Row numbers are counted from 1, pages and grid rows from 0. Row 1234 is index 1233, and with
    // 200 rows to a page 1233 / 200 is page 6, remainder 33. That page holds indexes 1200 to 1399,
    // shown as rows 1,201 to 1,400.
    EXPECT_EQ(window->state().page, 6);
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 1,201\u20131,400 of 20,000");
    const QModelIndex current = window->dataArea().grid().currentIndex();
    EXPECT_EQ(current.row(), 33);
    // The current cell stays in the selected variable's column, one to the right of its index
    // because of the row number column.
    EXPECT_EQ(current.column(), static_cast<int>(*window->state().selected) + 1);
    EXPECT_TRUE(window->dataArea().grid().selectionModel()->isRowSelected(33));
    window->goToRow(20001); // past the end: nothing moves
    EXPECT_EQ(window->state().page, 6);
}

// After going to a row or finding a value, the keys act on the cell that was reached: arrows
// move from it and Ctrl+C copies it, wherever the focus was before.
TEST(Window, TheKeyboardFollowsTheRowGoneToOrFound) {
    TestWindow window;
    // Qt matches a window's shortcuts, such as Ctrl+C, only while that window is active.
    window->activateWindow();
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    DataGrid& grid = window->dataArea().grid();
    // Variable 2 is "text", the one findValue searches below, and it puts the current cell in
    // column 3.
    window->session().select(2);
    // Takes the focus away from the grid before each step. The check matters: if the grid already
    // had the focus, the expectations that it receives it would prove nothing.
    const auto startInTheSearchField = [&] {
        window->findChild<QLineEdit*>()->setFocus(Qt::OtherFocusReason);
        ASSERT_NE(window->focusWidget(), &grid);
    };

    startInTheSearchField();
    window.panels->rowNumber = 9;
    window->goToRow();
    EXPECT_EQ(window->focusWidget(), &grid);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // Going to a row selects all of it, so the copy has every variable. Row 9 is index 8, hence
    // half 4 and "row 8".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "index\thalf\ttext\n8\t4\trow 8\n");

    startInTheSearchField();
    // The search goes on from index 8 and stops at index 12, the first later text that contains
    // "row 12". Down then has to arrive at 13.
    window->findValue("row 12");
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window->focusWidget(), &grid);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex().row(), 13);
    EXPECT_EQ(grid.currentIndex().column(), 3);

    // Ctrl+End and Ctrl+Home: the table's last and first cells, not the page's, as in a
    // spreadsheet.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // 20,000 rows in pages of 200 make 100 pages, so the last is page 99 and its last grid row
    // 199.
    EXPECT_EQ(window->state().page, 99);
    EXPECT_EQ(grid.currentIndex().row(), 199);
    EXPECT_EQ(grid.currentIndex().column(), 3);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(window->state().page, 0);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // The first cell is that of the first variable, not the row number in column 0. Moving there
    // also selects variable 0, so "text" is selected again before the next steps.
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_EQ(window->state().selected, 0);
    window->session().select(2);

    // Up and Down cross from one page of 200 rows to the next as if there were none.
    window->goToRow(200, false);
    // Row number 200 is index 199, the last row of page 0. One step down turns to page 1 at grid
    // row 0, keeping the column, and one step up returns to row 199.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(window->state().page, 1);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.currentIndex().column(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(window->state().page, 0);
    EXPECT_EQ(grid.currentIndex().row(), 199);
}

TEST(Window, AnEmptyWindowOffersNothingThatNeedsATable) {
    TestWindow window;
    // The same action objects are looked at before and after a file is opened, so the last check
    // shows them following the state of the window.
    const DataAreaActions& actions = window->dataArea().actions();
    for (QAction* action :
         {actions.copy, actions.copyWithLabels, actions.goToRow, actions.findValue}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    EXPECT_TRUE(actions.goToRow->isEnabled());
}

TEST(Window, EscapeClearsTheVariableSearchAndTheMenuShowsTheCopyKeys) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    auto* search = &window->sidebar().searchField();
    search->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(search, "half");
    EXPECT_EQ(window->state().query, "half");
    // Escape must empty both the field and the session's query; if only the text went, the list of
    // variables would stay filtered by a search no longer visible.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(window->state().query, "");
    EXPECT_EQ(window->dataArea().actions().copy->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(window->dataArea().actions().copyWithLabels->shortcut().toString(), "Ctrl+Shift+C");
}

// Every entry of every menu has an access key of its own in that menu: two entries under one key
// make Alt+key only highlight the first.
TEST(Window, EachMenusAccessKeysAreDistinct) {
    TestWindow window;
    ASSERT_TRUE(window.open(lumetra::testing::sampleFile()));
    // findChildren searches the whole tree of objects, so submenus are checked too. Each menu has
    // a map of its own, since the same key may be used again in another menu.
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        std::map<QChar, QString> taken;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const QString text = action->text();
            const qsizetype marker = text.indexOf(u'&');
            // An entry without a marker ends the test here; going on with -1 would take the first
            // letter of the text for its key.
            ASSERT_GE(marker, 0) << menu->title().toStdString() << ": " << text.toStdString();
            // Access keys ignore case, so "&S" and "&s" have to count as the same key.
            const QChar key = text.at(marker + 1).toLower();
            // The message is put together only when the check fails, so taken[key] does not insert
            // an empty entry for a key that is still free.
            EXPECT_FALSE(taken.contains(key))
                << menu->title().toStdString() << ": " << text.toStdString() << " and "
                << taken[key].toStdString();
            taken.emplace(key, text);
        }
    }
}

TEST(Window, FindsAValueOnwardWrapsOnceAndSaysWhenNothingMatches) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    window->session().select(2);
    // The wait also succeeds at once if no search was started, so each call is followed by a check
    // of where the grid ended up.
    auto find = [&](const QString& query) {
        window->findValue(query);
        return waitUntil([&] { return !window->state().busy; });
    };
    // Upper case finds "row 19999", so the case is ignored. Index 19999 is grid row 199 of page
    // 99, the last row of all, which forces the next search to wrap.
    ASSERT_TRUE(find("ROW 19999"));
    EXPECT_EQ(window->state().page, 99);
    EXPECT_EQ(window->dataArea().grid().currentIndex().row(), 199);
    ASSERT_TRUE(find("row 5")); // nothing after the last row: from the top, "row 5" itself
    EXPECT_EQ(window->state().page, 0);
    EXPECT_EQ(window->dataArea().grid().currentIndex().row(), 5);
    // The search begins after the selected row and matches part of a text: rows 6 to 49 do not
    // contain "row 5", and "row 50" is the first that does.
    ASSERT_TRUE(find("row 5")); // onward from the selected row: "row 50"
    EXPECT_EQ(window->dataArea().grid().currentIndex().row(), 50);
    EXPECT_TRUE(window.alerts.isEmpty());
    // A search without a match says so and leaves the page as it was.
    ASSERT_TRUE(find("nowhere"));
    EXPECT_EQ(window.alerts, QStringList{"No row of \u201Ctext\u201D shows \u201Cnowhere\u201D."});
    EXPECT_EQ(window->state().page, 0);
}

TEST(Window, ReopensAFileInAnotherEncoding) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("misdeclared-1252.sav")));
    EXPECT_EQ(window->dataArea().sizeShown(),
              "2 observations \u00B7 2 variables \u00B7 3 bytes could not be read as text (File "
              "\u25B8 Reopen with Encoding\u2026)");
    GridModel& model = window->dataArea().grid().gridModel();
    // U+FFFD takes the place of a byte that is not valid in the encoding the file was read with.
    EXPECT_EQ(at(model, 0, 2), "na\uFFFDve");
    const DataTable* before = window->state().table.get();

    // The encoding set on the panels is the answer the chooser gives when reopenWithEncoding asks.
    window.panels->encoding = "nonsense";
    window->reopenWithEncoding();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_EQ(window.alerts.size(), 1);
    EXPECT_TRUE(window.alerts.front().contains("nonsense")) << window.alerts.front().toStdString();
    EXPECT_EQ(window->state().table.get(), before); // a failed open leaves the table shown
    window->session().dismissMessage();

    window.panels->encoding = "windows-1252";
    window->reopenWithEncoding();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window.panels->encodingsOffered.mid(0, 2), (QStringList{"UTF-8", "windows-1252"}));
    EXPECT_TRUE(window.panels->encodingsOffered.contains("CP950"));
    // The file declares UTF-8, and was shown so.
    EXPECT_EQ(window.panels->encodingPreselected, "UTF-8");
    EXPECT_EQ(window->dataArea().sizeShown(),
              "2 observations \u00B7 2 variables \u00B7 read as windows-1252");
    EXPECT_EQ(at(model, 0, 2), "na\u00EFve");
    // With no encoding chosen there is nothing to wait for; the chooser is opened only to see what
    // it preselects, now the encoding the file was last read with.
    window.panels->encoding.reset();
    window->reopenWithEncoding();
    EXPECT_EQ(window.panels->encodingPreselected, "windows-1252");

    // A Stata file before release 118 declares none, and is shown as Windows-1252.
    ASSERT_TRUE(window.open(fixture("legacy-1252.dta")));
    window->reopenWithEncoding();
    EXPECT_EQ(window.panels->encodingPreselected, "windows-1252");
}

// A declared encoding is offered under the name the list spells it with.
TEST(EncodingChoices, AnEncodingIsFoundUnderAnotherSpelling) {
    const QStringList choices = textEncodingChoices();
    // Case and a missing hyphen do not matter, and CP1252 is known as another name for
    // windows-1252. CP950 stays apart from Big5 because the list has an entry for each. A name
    // without an entry gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"WINDOWS-1252", "windows-1252"},
        {"CP1252", "windows-1252"},
        {"utf8", "UTF-8"},
        {"big5", "Big5"},
        {"cp950", "CP950"},
        {"EBCDIC-US", ""},
    };
    for (const auto& [declared, offered] : cases) {
        EXPECT_EQ(encodingChoiceFor(choices, declared), offered) << declared;
    }
}

TEST(Window, TakesASasTablesValueLabelsFromTheCatalogChosen) {
    lumetra::testing::ScratchDirectory folder;
    std::filesystem::copy_file(fixture("mixed-v5.xpt"), folder / "survey.xpt");
    std::filesystem::copy_file(fixture("mixed.sas7bcat"), folder / "labels.sas7bcat");
    lumetra::testing::writeFile(folder / "broken.sas7bcat", "not a catalog");
    TestWindow window;
    QAction* fromCatalog = nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        // The action is found by its full text, access key marker and ellipsis included, so
        // rewording the menu entry makes the check for null below fail.
        if (action->text() == "Value &Labels from Catalog\u2026") {
            fromCatalog = action;
        }
    }
    ASSERT_NE(fromCatalog, nullptr);
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    EXPECT_FALSE(fromCatalog->isEnabled()); // only SAS data sets take labels from a catalog

    ASSERT_TRUE(window.open(folder / "survey.xpt"));
    EXPECT_TRUE(fromCatalog->isEnabled());
    EXPECT_TRUE(window->state().table->variables()[3].labels.empty());
    // Selected before the catalog is applied, so that the selection can be seen to survive the
    // second reading.
    window->session().select(3);

    window.panels->catalog = QString::fromStdString((folder / "labels.sas7bcat").string());
    fromCatalog->trigger();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    // The labels were empty before, so these two can only come from the catalog.
    EXPECT_EQ(window->state().table->variables()[3].labels.size(), 2u);
    EXPECT_EQ(window->state().selected, 3); // the same file read again keeps the place
    EXPECT_TRUE(
        window->dataArea().sizeShown().endsWith("value labels from \u201Clabels.sas7bcat\u201D"));

    // Another encoding keeps the catalog chosen.
    window.panels->encoding = "windows-1252";
    window->reopenWithEncoding();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window->state().table->variables()[3].labels.size(), 2u);

    // A catalog chosen that cannot be used is said, and the data still open.
    window.panels->catalog = QString::fromStdString((folder / "broken.sas7bcat").string());
    // A bad catalog does not count as a failed open, which would keep the previous table. The data
    // are read again without a catalog, so the labels taken from the earlier one are gone as well.
    fromCatalog->trigger();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window.alerts,
              QStringList{"Cannot read \u201Cbroken.sas7bcat\u201D: it is not a SAS format "
                          "catalog. The data are read without its value labels."});
    EXPECT_TRUE(window->state().table->variables()[3].labels.empty());
}

} // namespace
} // namespace lumetra::app
