#include "LumetraCore/condition/ConditionError.h"
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/RowChoice.h"
#include "LumetraCore/view/RowFilter.h"
#include "LumetraCore/view/RowSort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using Rows = std::vector<std::int64_t>;

// mixed-rows.sav, as the rows hold it (row numbers from 1):
//   id score  q1 q2   name
//   1  2.5    1  2    Plain
//   2  .      9  8.5  He said "hi" \ back/slash   q1 9 and q2 8 thru 9 are user-missing
//   3  -1.25  3  99   line one …                  q2 99 is user-missing
//   4  100000 2  1    Zoë – 日本語 ✓
//   5  9e+15  3  9    NA                          "NA" is a missing text, labelled "Not asked"
const DataTable& mixed() {
    static const auto table = DataTable::open(testing::fixture("mixed-rows.sav"));
    return *table;
}

// dates.sav: day (DATE11) 2024-03-15, -16, -17; stamp (DATETIME20) 13:45 on the 15th, 01:00 on
// the 16th, midnight on the 17th; answer labelled 1 Yes, 2 No.
const DataTable& dates() {
    static const auto table = DataTable::open(testing::fixture("dates.sav"));
    return *table;
}

Rows numbered(const Rows& rows) {
    Rows result;
    for (std::int64_t row : rows) {
        result.push_back(row + 1);
    }
    return result;
}

TEST(RowCondition, SelectsTheRowsItSays) {
    struct Case {
        const char* condition;
        Rows rows; // numbered from 1
        const DataTable& (*table)() = mixed;
    };
    const Case cases[] = {
        {"id > 3", {4, 5}},
        {"id >= 2 & id <= 3", {2, 3}},
        {"id == 1 | id == 5", {1, 5}},
        {"not id > 1", {1}},
        {"!(id < 5)", {5}},
        {"id ~= 2 and id <> 3 and id != 4", {1, 5}},
        {"ID GE 4", {4, 5}}, // SPSS's words, and a name in another case
        {"score < 0", {3}},
        // Missing never satisfies a comparison, not even !=: system-missing score, user-missing q1.
        {"score != 0", {1, 3, 4, 5}},
        {"q1 != 1", {3, 4, 5}},
        {"q1 == 9", {}},
        {"missing(q1)", {2}},
        {"missing(score)", {2}},
        {"sysmis(score)", {2}},
        {"sysmis(q1)", {}},
        {"missing(q2)", {2, 3, 5}},
        {"missing(name)", {5}},
        // A quoted text against a labelled number is its label.
        {"q1 == \"Agree\"", {3, 5}},
        {"q1 != 'Agree'", {1, 4}},
        {"inrange(q2, 1, 2)", {1, 4}},
        {"inlist(id, 1, 3, 5)", {1, 3, 5}},
        {"inlist(q1, 'Disagree', 3)", {1, 3, 5}},
        {"contains(name, \"said\")", {2}},
        {"startswith(name, \"Zo\u00EB\")", {4}},
        {"contains(q1, \"gree\")", {1, 3, 5}},
        {"name == \"Plain\"", {1}},
        {"name > \"M\"", {1, 3, 4}}, // code points: "He…" < "M" < "Plain" < "Zoë" < "line…"
        {"score > q2", {1, 4}},      // two variables; missing in either leaves rows 2, 3, 5 out
        {"weight", {1, 3, 4, 5}},    // a number on its own: not missing and not 0
        {"score > -5 and (q1 == 1 or q1 == 2)", {1, 4}},
        // Three-valued, as SQL: a comparison with a missing value is unknown, and so is its
        // negation; or with a true term is true, and with a false one unknown.
        {"not (q1 == 1)", {3, 4, 5}},
        {"not missing(q1)", {1, 3, 4, 5}},
        {"q1 == 1 or missing(q1)", {1, 2}},
        {"not (q1 == 1 and id > 10)", {1, 2, 3, 4, 5}}, // unknown and false is false
        {"not (q1 == 1 or id > 10)", {3, 4, 5}},
        {"name == \u201CPlain\u201D", {1}}, // typographic quotes, as pasted
        {"day >= date(\"2024-03-16\")", {2, 3}, dates},
        {"day == \"2024-03-16\"", {2}, dates},
        {"stamp < \"2024-03-16 01:00\"", {1}, dates},
        {"stamp <= \"2024-03-16T01:00:00\"", {1, 2}, dates},
        {"answer == \"No\"", {2}, dates},
        {"1 < 2", {1, 2, 3}, dates},
    };
    for (const Case& test : cases) {
        const DataTable& table = test.table();
        try {
            const RowCondition condition(test.condition, table.variables());
            EXPECT_EQ(numbered(filterRows(table, condition)), test.rows) << test.condition;
        } catch (const ConditionError& error) {
            ADD_FAILURE() << test.condition << ": " << error.what();
        }
    }
}

TEST(RowCondition, AMistakeIsASentenceWithItsPlace) {
    struct Case {
        const char* condition;
        const char* sentence;
        std::size_t column;
    };
    const Case cases[] = {
        {"idd > 3", "Unknown variable \u201Cidd\u201D at column 1 (did you mean \u201Cid\u201D?)",
         1},
        {"id >", "Expected a value after \u201C>\u201D at column 5.", 5},
        {"id = = 3", "Expected a value after \u201C=\u201D at column 6.", 6},
        {"id EQ", "Expected a value after \u201CEQ\u201D at column 6.", 6},
        {"id > 3 and", "Expected a value at the start at column 11.", 11},
        {"(id > 3", "Expected \u201C)\u201D at column 8 to close the \u201C(\u201D at column 1.",
         8},
        {"id > 3)",
         "Expected \u201Cand\u201D, \u201Cor\u201D or the end at column 7, not \u201C)\u201D.", 7},
        {"name == 'open", "The text that starts at column 9 has no closing quote.", 9},
        {"id > 3 $ 4", "Unexpected \u201C$\u201D at column 8.", 8},
        {"name > 3", "\u201Cname\u201D holds texts: compare it with a quoted text at column 8.", 8},
        {"q1 == \"Agre\"",
         "\"Agre\" is no value label of \u201Cq1\u201D at column 7 (did you mean \"Agree\"?)", 7},
        {"q1 == \"No answer\"",
         "\"No answer\" labels the missing value 9 of \u201Cq1\u201D at column 7, and a missing "
         "value meets no comparison: missing(q1) keeps the rows of every missing value.",
         7},
        {"name == \"Not asked\"",
         "\"Not asked\" labels the missing value \"NA\" of \u201Cname\u201D at column 9, and a "
         "missing value meets no comparison: missing(name) keeps the rows of every missing value.",
         9},
        {"q1 > \"Agree\"",
         "A value label compares only with = or !=, and \"Agree\" is one of \u201Cq1\u201D at "
         "column 6.",
         6},
        {"id == \"x\"", "\u201Cid\u201D holds numbers: compare it with a number at column 7.", 7},
        {"id > date(\"2024-01-01\")",
         "\u201Cid\u201D holds no dates (its format is F8.0), so it cannot be compared with "
         "date(\"2024-01-01\") at column 6.",
         6},
        {"misssing(id)",
         "Unknown function \u201Cmisssing\u201D at column 1 (did you mean "
         "\u201Cmissing\u201D?)",
         1},
        {"inrange(id, 1)", "\u201Cinrange()\u201D takes a variable and two bounds at column 1.", 1},
        {"name", "Expected a comparison after \u201Cname\u201D at column 5.", 5},
        {"", "The condition is empty.", 1},
        {"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
         "((((((((((((((((((((id == 1",
         "The condition nests parentheses more than 100 deep at column 101.", 101},

        {"score > name",
         "Cannot compare \u201Cscore\u201D with \u201Cname\u201D at column 7: one holds numbers "
         "and the other texts.",
         7},
    };
    for (const Case& test : cases) {
        try {
            RowCondition(test.condition, mixed().variables());
            ADD_FAILURE() << test.condition << " was taken";
        } catch (const ConditionError& error) {
            EXPECT_EQ(std::string(error.what()), test.sentence) << test.condition;
            EXPECT_EQ(error.column, test.column) << test.condition;
        }
    }
    // A label of a missing value (a Stata missing code, an SPSS user-missing value) is found, and
    // said to name what no comparison meets.
    const auto stata = DataTable::open(testing::fixture("mixed-118.dta"));
    try {
        RowCondition("i == \"Refused\"", stata->variables());
        ADD_FAILURE();
    } catch (const ConditionError& error) {
        EXPECT_STREQ(error.what(), "\"Refused\" labels the missing value .a of \u201Ci\u201D at "
                                   "column 6, and a missing value meets no comparison: "
                                   "missing(i) keeps the rows of every missing value.");
    }
    // Columns count characters, not bytes.
    try {
        RowCondition("name == \"\u00E9t\u00E9\" and idd > 1", mixed().variables());
        ADD_FAILURE();
    } catch (const ConditionError& error) {
        EXPECT_EQ(error.column, 19u) << error.what();
    }
}

TEST(RowCondition, DatesOfEveryCalendarReadAsTheGridShowsThem) {
    const auto stata = DataTable::open(testing::fixture("dates.dta"));
    for (const char* condition : {"day == \"2024-03-15\"", "stamp == \"2024-03-15 13:45:00.250\"",
                                  "month == \"2024m3\"", "month == date(\"2024-03-31\")",
                                  "stamp > date(\"2024-03-15\")", "month == \"2024-03\""}) {
        EXPECT_EQ(filterRows(*stata, RowCondition(condition, stata->variables())), Rows{0})
            << condition;
    }
    EXPECT_TRUE(
        filterRows(*stata, RowCondition("month == \"2024m4\"", stata->variables())).empty());
    // A day holds no time: one given is refused rather than cut off.
    EXPECT_THROW(RowCondition("day == \"2024-03-15 12:00\"", stata->variables()), ConditionError);
    EXPECT_THROW(RowCondition("day == \"2024-03-15 12:00\"", dates().variables()), ConditionError);
    EXPECT_NO_THROW(RowCondition("day == \"2024-03-15 00:00\"", dates().variables()));
}

TEST(RowSort, OrdersByValueWithMissingLastAndTiesInFileOrder) {
    struct Case {
        const char* sort;
        Presentation presentation;
        Rows rows;
    };
    const Case cases[] = {
        {"id", {}, {1, 2, 3, 4, 5}},
        {"-id", {}, {5, 4, 3, 2, 1}},
        // Missing (system- and user-missing alike) last, whichever the direction.
        {"score", {}, {3, 1, 4, 5, 2}},
        {"-score", {}, {5, 4, 1, 3, 2}},
        {"q1", {}, {1, 4, 3, 5, 2}},      // ties (3, 5) keep the file's order
        {"-q1,-id", {}, {5, 3, 4, 1, 2}}, // a second key breaks them
        // With labels shown, labelled values go by label: Agree, Disagree, Neutral.
        {"q1", {.valueLabels = true}, {3, 5, 1, 4, 2}},
        {"name", {}, {2, 1, 4, 3, 5}}, // code points ("line…" after "Zoë"); the missing "NA" last
    };
    for (const Case& test : cases) {
        const std::vector<SortKey> keys = sortKeysOf(test.sort, mixed());
        EXPECT_EQ(numbered(sortRows(mixed(), std::nullopt, keys, test.presentation)), test.rows)
            << test.sort;
    }
    // A filter's rows sort among themselves.
    const std::vector<SortKey> byScore = sortKeysOf("-score", mixed());
    EXPECT_EQ(numbered(sortRows(mixed(), Rows{0, 2, 3}, byScore)), (Rows{4, 1, 3}));
}

TEST(RowChoice, FilterThenSortAndStatisticsFollowTheRows) {
    const auto chosen = chooseRows(mixed(), {"id >= 2", "-id"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(numbered(*chosen), (Rows{5, 4, 3, 2}));
    EXPECT_FALSE(chooseRows(mixed(), {}));
    // The statistics of a sorted view are the filtered table's, whatever its order.
    const std::size_t score[] = {1};
    const Summary sorted = mixed().summaries(score, {}, chosen.get()).front();
    const Rows ascending{1, 2, 3, 4};
    EXPECT_EQ(sorted, mixed().summaries(score, {}, &ascending).front());
    EXPECT_EQ(sorted.n, 3);
    try {
        sortKeysOf("id, -scor", mixed());
        ADD_FAILURE();
    } catch (const ConditionError& error) {
        EXPECT_STREQ(error.what(), "Unknown variable \u201Cscor\u201D at column 6 of the sort "
                                   "(did you mean \u201Cscore\u201D?)");
        EXPECT_EQ(error.column, 6u);
    }
}

} // namespace
} // namespace lumetra
