// What a person sees of the cells: value labels, dates, frequency tables and finding a value.
#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/ValueSearch.h"
#include "SmallTables.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

// answer: 1 = Yes, 2 = No, 9 = Refused (user-missing); one system-missing cell.
// day: DATE11 dates, the last one before the SPSS calendar begins.
// name: texts.
class PresentationTest : public ::testing::Test {
protected:
    // SPSS dates count seconds from 1582-10-14, so this is 161225 days of 86400 seconds and falls
    // on midnight.
    static constexpr double march15 = 13929840000.0; // 2024-03-15

    void SetUp() override {
        const Cell m = Cell::missing(".");
        auto n = [](double x) {
            return Cell::number(x);
        };
        // The tests address columns by position (answer 0, day 1, name 2) and rows from 0, so
        // inserting or moving a cell shifts what they expect. The missing range {9, 9} has equal
        // ends and takes in 9 alone. Code 3 has no label and must show as its number.
        table = testing::makeTable(
            folder,
            {{"answer",
              {n(1), n(2), n(2), n(3), n(9), m, n(1), n(2)},
              false,
              {{9, 9}},
              {{1, "Yes"}, {2, "No"}, {9, "Refused"}}},
             {"day",
              {n(march15), n(march15 + 86400), m, n(0), n(march15), n(march15), n(march15), n(-5)},
              false,
              {},
              {},
              "DATE11"},
             {"name",
              {Cell::text("Ann"), Cell::text("bob"), Cell::text("Bob"), Cell::text("Ann"),
               Cell::text(""), Cell::text("Cy"), Cell::text("ann"), Cell::text("Ann")},
              true}});
    }

    // Puts one cell through a presenter made for its column. The text may point into scratch or
    // cell, so it is copied into a string before those locals go.
    std::string shown(std::size_t column, std::int64_t row, Presentation presentation) {
        const ColumnPresenter presenter(table->variables().at(column), presentation);
        std::string scratch;
        const Cell cell = table->row(row).at(column);
        return std::string(presenter.shownText(CellView::of(cell), scratch));
    }

    // Members are destroyed in reverse order, so the table is released before the directory it was
    // made in.
    testing::ScratchDirectory folder;
    std::shared_ptr<const DataTable> table;
};

TEST_F(PresentationTest, ShowsLabelsAndDatesOnlyWhenAsked) {
    struct Case {
        std::size_t column;
        std::int64_t row;
        Presentation presentation;
        std::string expected;
    };
    const Presentation exact{};
    const Presentation labels{.valueLabels = true};
    const Presentation dates{.isoDates = true};
    const Presentation both{true, true};
    // The flags act independently: asking for dates leaves answer 1 as "1", and asking for both
    // leaves the text bob alone. Day row 1 is march15 + 86400, one day on; row 3 holds 0, the
    // first day of the calendar.
    const Case cases[] = {
        {0, 0, exact, "1"},           {0, 0, labels, "Yes"},
        {0, 4, labels, "Refused"}, // user-missing values keep their labels
        {0, 3, labels, "3"},       // unlabelled
        {0, 5, labels, "."},          {0, 0, dates, "1"},
        {1, 0, exact, "13929840000"}, {1, 0, dates, "2024-03-15"},
        {1, 1, both, "2024-03-16"},   {1, 3, dates, "1582-10-14"},
        {1, 7, dates, "-5"}, // no calendar holds it: the number stays
        {1, 2, dates, "."},           {2, 1, both, "bob"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(shown(test.column, test.row, test.presentation), test.expected)
            << test.column << ":" << test.row;
    }
}

TEST_F(PresentationTest, FrequencyTableCountsValidThenUserMissingThenMissing) {
    const std::size_t columns[] = {0};
    const VariableStatistics statistics = table->statistics(columns).front();
    // This name hides the fixture's table from here on, so the last check has to write
    // this->table. It refers into statistics, which must live as long.
    const Frequencies& table = statistics.frequencies;
    using Status = FrequencyRow::Status;
    // 8 rows: 6 valid (1 ×2, 2 ×3, 3 ×1), 9 user-missing once, one system-missing.
    EXPECT_EQ(table.total, 8);
    EXPECT_EQ(table.validCount, 6);
    EXPECT_FALSE(table.tooManyValues);
    // Percent divides by all 8 rows, valid percent by the 6 valid ones. For the value 2 that is
    // 3/8 = 37.5 and 3/6 = 50, and its cumulative share is (2 + 3)/6 = 83.3. Rows that are not
    // valid have a percent but neither of the other two.
    const std::vector<FrequencyRow> expected = {
        {Cell::number(1), "Yes", Status::valid, 2, 25.0, 100.0 / 3, 100.0 / 3},
        {Cell::number(2), "No", Status::valid, 3, 37.5, 50.0, 250.0 / 3},
        {Cell::number(3), "", Status::valid, 1, 12.5, 100.0 / 6, 100.0},
        {Cell::number(9), "Refused", Status::userMissing, 1, 12.5, std::nullopt, std::nullopt},
        {Cell::missing("."), "", Status::systemMissing, 1, 12.5, std::nullopt, std::nullopt},
    };
    ASSERT_EQ(table.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.rows[i].value, expected[i].value) << i;
        EXPECT_EQ(table.rows[i].label, expected[i].label) << i;
        EXPECT_EQ(table.rows[i].status, expected[i].status) << i;
        EXPECT_EQ(table.rows[i].count, expected[i].count) << i;
        EXPECT_DOUBLE_EQ(table.rows[i].percent, expected[i].percent) << i;
        // Presence is compared first; value_or(-1) then gives EXPECT_DOUBLE_EQ a plain number, one
        // that no real share can equal.
        EXPECT_EQ(table.rows[i].validPercent.has_value(), expected[i].validPercent.has_value());
        EXPECT_DOUBLE_EQ(table.rows[i].validPercent.value_or(-1),
                         expected[i].validPercent.value_or(-1));
        EXPECT_DOUBLE_EQ(table.rows[i].cumulativePercent.value_or(-1),
                         expected[i].cumulativePercent.value_or(-1));
    }
    // The same pass gives the statistics that summary() gives alone.
    EXPECT_EQ(statistics.summary, this->table->summary(0));
}

// Order goes by character code, not by alphabet: capitals precede small letters, so Cy comes
// before ann. Case also separates values: Ann is counted at rows 0, 3 and 7, ann at row 6 on its
// own.
TEST_F(PresentationTest, FrequencyTableOfTextsIsInTextOrder) {
    const std::size_t columns[] = {2};
    const Frequencies table = this->table->statistics(columns).front().frequencies;
    std::vector<std::pair<std::string, std::int64_t>> counted;
    for (const FrequencyRow& row : table.rows) {
        counted.emplace_back(row.value.displayText(), row.count);
    }
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"", 1}, {"Ann", 3}, {"Bob", 1}, {"Cy", 1}, {"ann", 1}, {"bob", 1}};
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(table.validCount, 8);
}

TEST(Frequencies, TooManyDistinctValuesGiveNoTable) {
    testing::ScratchDirectory folder;
    for (const std::size_t distinct : {Frequencies::maxValues, Frequencies::maxValues + 1}) {
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < distinct; ++i) {
            cells.push_back(Cell::number(static_cast<double>(i)));
        }
        cells.push_back(Cell::number(0)); // a repeat is no new value
        auto table = testing::makeTable(folder, {{"x", cells}});
        const std::size_t columns[] = {0};
        const Frequencies result = table->statistics(columns).front().frequencies;
        EXPECT_EQ(result.tooManyValues, distinct > Frequencies::maxValues) << distinct;
        EXPECT_EQ(result.rows.size(), distinct > Frequencies::maxValues ? 0 : distinct);
        // Counting goes on after the table is given up: maxValues + 1 distinct values and the
        // repeat must total maxValues + 2.
        EXPECT_EQ(result.total, static_cast<std::int64_t>(distinct + 1));
    }
}

TEST_F(PresentationTest, FindValueSearchesOnwardAndWrapsOnce) {
    struct Case {
        std::size_t column;
        std::string query;
        Presentation presentation;
        std::int64_t from;
        std::optional<std::int64_t> expected;
    };
    const Presentation labels{.valueLabels = true};
    // The starting row is searched too: row 1 also matches BOB, but a start at 2 finds row 2.
    // Answer 1 stands at rows 0 and 6, so "yes" from 1 gives 6. The query is compared with the
    // text as shown, so isoDates decides whether a date is found.
    const Case cases[] = {
        {0, "yes", labels, 0, 0},
        {0, "yes", labels, 1, 6},
        {0, "YES", labels, 7, 0},        // wraps to the top, case does not matter
        {0, "yes", {}, 0, std::nullopt}, // codes are shown, not labels
        {0, "2", {}, 3, 7},
        {0, "refused", labels, 5, 4}, // wraps past the end back to the row before the start
        {0, "maybe", labels, 3, std::nullopt},
        {0, ".", {}, 0, 5},
        {1, "2024-03-16", {.isoDates = true}, 0, 1},
        {1, "2024-03-16", {}, 0, std::nullopt},
        {2, "BOB", {}, 2, 2},
        {2, "", {}, 3, 3}, // an empty query is found at once
    };
    for (const Case& test : cases) {
        EXPECT_EQ(findValue(*table, test.column, test.query, test.presentation, test.from),
                  test.expected)
            << test.column << " " << test.query << " from " << test.from;
    }
}

TEST_F(PresentationTest, FindValueStopsWhenAsked) {
    std::stop_source stop;
    // The stop is requested before the search begins, and zzz occurs in no row, so no match can
    // end it first. Even eight rows must throw here and not answer with nullopt.
    stop.request_stop();
    EXPECT_THROW(findValue(*table, 0, "zzz", {}, 0, stop.get_token()), OperationCancelled);
}

} // namespace
} // namespace lumetra
