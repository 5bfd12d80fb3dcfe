/*
 * Checks the functions that turn a table and a window's state into the texts and limits a user
 * sees: paging, the header, the selection, the variable search and the statistics. No window is
 * built: the tests fill a WindowState by hand or pass values straight to free functions. Tables
 * come from the sample file or are written into a ScratchDirectory by makeTable. Number texts are
 * checked against a locale passed in, so the machine's own settings do not decide the result.
 */
#include "LumetraDirect/session/WindowState.h"

#include "LumetraDirect/dictionary/StatisticText.h"
#include "LumetraDirect/dictionary/VariableFilter.h"
#include "SmallTables.h"

#include <gtest/gtest.h>
#include <limits>

namespace lumetra::app {
namespace {

using testing::ColumnSpec;
using testing::ScratchDirectory;

// The cells hold 0 to count - 1, one for each row. A count of 0 gives an empty column, which is
// how the table without observations is made.
std::vector<Cell> numbers(int count) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) {
        cells.push_back(Cell::number(i));
    }
    return cells;
}

// The page counts from zero while the range text counts rows from one.
struct PagingCase {
    int rows;
    std::int64_t page;
    const char* range;
    bool previous;
    bool next;
};

TEST(WindowState, PagingBoundsAndRangeText) {
    ScratchDirectory folder;
    // The cases stand on both sides of a full page of 200 rows: 200 rows leave no next page, and
    // the 201st row is alone on page 1, so its range begins and ends at 201.
    const PagingCase cases[] = {
        {0, 0, "No observations", false, false},
        {200, 0, "Rows 1\u2013200 of 200", false, false},
        {201, 0, "Rows 1\u2013200 of 201", false, true},
        {201, 1, "Rows 201\u2013201 of 201", true, false},
    };
    for (const PagingCase& paging : cases) {
        WindowState state;
        state.table = testing::makeTable(folder, {ColumnSpec{"x", numbers(paging.rows)}},
                                         "rows" + std::to_string(paging.rows) + ".sav");
        state.page = paging.page;
        EXPECT_EQ(rangeText(state.page, rowCount(state)).toStdString(), paging.range)
            << paging.rows;
        EXPECT_EQ(canGoToPreviousPage(state), paging.previous)
            << paging.rows << " rows, page " << paging.page;
        EXPECT_EQ(canGoToNextPage(state), paging.next)
            << paging.rows << " rows, page " << paging.page;
        // The start is a row index from zero: page 1 starts at 200, which the range text shows as
        // row 201.
        EXPECT_EQ(pageStart(state), paging.page * 200);
    }
    // An empty table still has page 0, so the last page is never negative.
    EXPECT_EQ(lastPage(0), 0);
    EXPECT_EQ(lastPage(200), 0);
    EXPECT_EQ(lastPage(201), 1);
}

TEST(WindowState, HeaderSelectionAndKey) {
    auto sample = DataTable::open(testing::sampleFile());
    EXPECT_EQ(sizeText(*sample), "1,500 observations \u00B7 12 variables");
    ScratchDirectory singleFolder;
    // One row and one column, so that both nouns must be singular.
    const auto single = testing::makeTable(singleFolder, {ColumnSpec{"x", numbers(1)}}, "one.sav");
    EXPECT_EQ(sizeText(*single), "1 observation \u00B7 1 variable");
    const auto reading = initialSelection(*sample);
    ASSERT_TRUE(reading);
    EXPECT_EQ(sample->variables()[static_cast<std::size_t>(*reading)].name, "reading");

    WindowState state;
    EXPECT_FALSE(hasValidSelection(state)); // no table
    state.table = sample;
    // The sample's 12 variables have the indices 0 to 11, so 12 is the first one past the end.
    state.selected = 12;
    EXPECT_FALSE(hasValidSelection(state));
    state.selected = 3;
    EXPECT_TRUE(hasValidSelection(state));
    // The statistics are of a table, a variable and the rows shown: a change of any is a new key.
    const QString key = summaryKey(state);
    // Table and variable stay the same here; only the view number tells the two keys apart.
    state.viewNumber += 1;
    EXPECT_NE(summaryKey(state), key);
    const QString withView = summaryKey(state);
    state.selected.reset();
    EXPECT_NE(summaryKey(state), withView);
    EXPECT_FALSE(hasValidSelection(state));

    ScratchDirectory folder;
    // Neither column is named "reading", so the first by position is chosen: "b" at 0, not "a",
    // which is first by alphabet.
    auto noReading =
        testing::makeTable(folder, {ColumnSpec{"b", numbers(1)}, ColumnSpec{"a", numbers(1)}});
    EXPECT_EQ(initialSelection(*noReading), 0);
}

TEST(VariableFilter, MatchesNameAndLabelIgnoringCase) {
    ScratchDirectory folder;
    auto table = DataTable::open(testing::sampleFile());
    // The sample's labels: "Age in years" (age), and no "page" anywhere; the query is tested on
    // a table of its own below.
    EXPECT_EQ(filterVariables(table.get(), "").size(), 12u);
    EXPECT_EQ(filterVariables(table.get(), " ").size(), 12u); // the joining space is in every text
    EXPECT_EQ(filterVariables(nullptr, "age").size(), 0u);

    auto names = testing::makeTable(
        folder, {ColumnSpec{"age", numbers(1)}, ColumnSpec{"Agent", numbers(1)},
                 ColumnSpec{"page", numbers(1)}, ColumnSpec{"income", numbers(1)}});
    // The result holds indices in the table's order, and a match may lie inside a name, as in
    // "page".
    EXPECT_EQ(filterVariables(names.get(), "AGE"), (std::vector<std::int64_t>{0, 1, 2}));
    // The joining space after a name completes the match for "age" and "page", while in "Agent" an
    // "n" follows.
    EXPECT_EQ(filterVariables(names.get(), "age "),
              (std::vector<std::int64_t>{0, 2}));                   // used as typed
    EXPECT_EQ(filterVariables(table.get(), "IN YEARS").size(), 1u); // label only
}

TEST(StatisticText, FormatsInTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The positions asked for below follow the order of these fields: 0 is the count, 1 the mean,
    // 2 the spread and 5 the maximum. The value at 4 is absent and shows as a dash.
    Summary summary{12345, 12345.0, 3.14159, 2.5, std::nullopt, -1234567.0005};
    const std::optional<Summary> present = summary;
    EXPECT_EQ(statisticText(present, 0, english), "12,345"); // N grouped as the mean is
    EXPECT_EQ(statisticText(present, 1, english), "12,345");
    EXPECT_EQ(statisticText(present, 2, english), "3.142");
    EXPECT_EQ(statisticText(present, 3, english), "2.5");
    EXPECT_EQ(statisticText(present, 4, english), "\u2014");
    EXPECT_EQ(statisticText(present, 5, english), "-1,234,567.001");
    EXPECT_EQ(statisticText(present, 1, german), "12.345");
    EXPECT_EQ(statisticText(present, 3, german), "2,5");
    // With no summary at all every position shows an ellipsis, unlike the dash for one absent
    // value.
    for (int position = 0; position < 6; ++position) {
        EXPECT_EQ(statisticText(std::nullopt, position, english), "\u2026");
    }
    // A count of zero is still a number, but there is no mean of no rows.
    const std::optional<Summary> empty = Summary{};
    EXPECT_EQ(statisticText(empty, 0, english), "0");
    EXPECT_EQ(statisticText(empty, 1, english), "\u2014");
    EXPECT_EQ(localNumber(100.0, english), "100");
    EXPECT_EQ(localNumber(0.0004, english), "0.0004"); // small values are not rounded away
    EXPECT_EQ(localNumber(0.000145, german), "0,000145");
    EXPECT_EQ(localNumber(123456789012.25, english), "123,456,789,012.25");
    // Below 1e-6 the scientific form keeps its point even in German.
    EXPECT_EQ(localNumber(1.2e-7, german), "1.2e-07");
}

TEST(StatisticText, HugeNumbersReadInScientificForm) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The switch to scientific form is tested at its edge: 9e15 itself already has it.
    const std::pair<double, const char*> cases[] = {
        {-1.5e300, "-1.5e+300"},
        {999999999999999.0, "999,999,999,999,999"},
        {1e15, "1,000,000,000,000,000"}, // whole below 9e15: whole, grouped
        {9e15, "9e+15"},
        {123456789012345678.0, "1.235e+17"}, // four significant digits, as below 1e-6
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(localNumber(value, english).toStdString(), text) << value;
    }
}

TEST(StatisticText, DateVariablesShowDatesAndTheSpreadAsADuration) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* format;
        Summary summary;
        const char* mean;
        const char* sd;
        const char* max;
    };
    // SPSS counts seconds from 1582-10-14, Stata %td days and %tc milliseconds from 1960-01-01.
    const Case cases[] = {
        {"DATE11", Summary{3, 13166064000.0, 35640000.0, 0, 0, 13166064000.0}, "2000-01-01",
         "412.5 days", "2000-01-01"},
        {"%td", Summary{3, 0.0, 1.5, 0, 0, 21975.0}, "1960-01-01", "1.5 days", "2020-03-01"},
        {"%tc", Summary{3, 0.0, 5400000.0, 0, 0, 1000.0}, "1960-01-01 00:00:00", "1.5 hours",
         "1960-01-01 00:00:01"},
        {"%tm", Summary{3, 768.0, 14.0, 0, 0, 768.0}, "2024m1", "14 months", "2024m1"},
        {"F8.2", Summary{3, 768.0, 14.0, 0, 0, 768.0}, "768", "14", "768"},
    };
    for (const Case& test : cases) {
        // "F8.2" is no date format, so its numbers stay plain.
        const DateDisplay dates = dateDisplayOf(test.format);
        const std::optional<Summary> summary = test.summary;
        // For DATE11, 13,166,064,000 s / 86,400 is 152,385 days after the first day, which is
        // 2000-01-01. For %tm, 768 months are 64 years after 1960.
        EXPECT_EQ(statisticText(summary, 1, english, dates).toStdString(), test.mean)
            << test.format;
        // A spread is a length of time, so no starting date is added: 35,640,000 s / 86,400 is
        // 412.5 days, and 5,400,000 ms is 1.5 hours.
        EXPECT_EQ(statisticText(summary, 2, english, dates).toStdString(), test.sd) << test.format;
        EXPECT_EQ(statisticText(summary, 5, english, dates).toStdString(), test.max) << test.format;
    }
}

} // namespace
} // namespace lumetra::app
