/*
 * Checks the reader that scans a table's spool from front to back, and the record decoders,
 * against other ways to the same cells: the general JSON decoder, DataTable::row and values
 * written out by hand. The scanner tests open or build a table, call next() once a row and expect
 * null once the rows are used up. What next() returns are views, which sameCell holds against
 * owned cells. The decoder tests need no table: they feed literal records, both ones in the
 * spool's layout and ones that differ from it slightly.
 */
#include "LumetraCore/spool/RowScanner.h"

#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/spool/SpoolRecord.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumetra {
namespace {

// The kinds are compared first because they decide which payload is looked at. A missing cell
// takes the same last step as a text: its code, such as ".a", is in the view's text.
bool sameCell(const CellView& view, const Cell& cell) {
    if (view.kind != cell.kind()) {
        return false;
    }
    // Numbers are compared by their bytes, not with ==, which would take -0.0 for 0.0 and would
    // never match a NaN with itself. The display text is checked too, since the view formats it
    // into the caller's buffer by a path of its own.
    if (cell.isNumber()) {
        double expected = *cell.numberValue();
        double found = view.number();
        char buffer[maxNumberTextLength];
        return std::memcmp(&expected, &found, sizeof expected) == 0 &&
               view.numberDisplayText(buffer) == cell.displayText();
    }
    return view.text == cell.string();
}

// The spool's fast decoder and the general JSON decoder must agree on every record.
class RowScannerFixtureTest : public ::testing::TestWithParam<const char*> {};

// Three paths must give the same row: the scan, the general decoder on the indexed record, and
// row(). The scanned cells are fetched first and compared last, so they must outlive the two
// indexed reads in between.
TEST_P(RowScannerFixtureTest, AgreesWithTheGeneralDecoderOnEveryRow) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    RowScanner scanner(table->spool());
    std::string record;
    for (std::int64_t i = 0; i < table->rowCount(); ++i) {
        const auto* cells = scanner.next();
        ASSERT_NE(cells, nullptr);
        auto expected = decodeRowJson(table->spool().readRecord(i, record));
        ASSERT_EQ(table->row(i), expected);
        ASSERT_EQ(cells->size(), expected.size());
        for (std::size_t j = 0; j < expected.size(); ++j) {
            ASSERT_TRUE(sameCell((*cells)[j], expected[j])) << "row " << i << " column " << j;
        }
    }
    // For a table without rows the loop above never runs, and this is the check that counts: the
    // first next() is already null.
    EXPECT_EQ(scanner.next(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RowScannerFixtureTest,
                         ::testing::Values("mixed-plain.sav", "mixed.zsav", "mixed-118.dta",
                                           "many-rows.sav", "no-rows.sav"));

TEST(SpoolRecordDecoder, DecodesEveryCaseAndEscape) {
    std::vector<CellView> cells;
    std::string scratch;
    ASSERT_TRUE(decodeSpoolRecord(
        R"([{"number":{"_0":-0.0}},{"text":{"_0":"a\"b\\c\/d\n\u0001"}},{"missing":{"_0":".a"}},{"number":{"_0":1e-300}}])",
        cells, scratch));
    ASSERT_EQ(cells.size(), 4u);
    // The sign bit is asked for because -0.0 == 0.0 holds, so a plain comparison would not notice
    // a lost sign.
    EXPECT_TRUE(std::signbit(cells[0].number()));
    char buffer[maxNumberTextLength];
    EXPECT_EQ(cells[0].numberDisplayText(buffer), "-0");
    EXPECT_EQ(cells[1].text, "a\"b\\c/d\n\x01");
    EXPECT_EQ(cells[2].kind, Cell::Case::missing);
    EXPECT_EQ(cells[2].text, ".a");
    EXPECT_EQ(cells[3].number(), 1e-300);
    EXPECT_EQ(cells[3].encodedNumber(), "1e-300");
    // The vector still holds the four cells from above: decoding must replace them, not append, so
    // "[]" leaves it empty.
    ASSERT_TRUE(decodeSpoolRecord("[]", cells, scratch));
    EXPECT_TRUE(cells.empty());
}

TEST(SpoolRecordDecoder, DecodesAFewColumnsOfARecord) {
    const std::string record =
        R"([{"number":{"_0":1}},{"text":{"_0":"t\"wo"}},{"missing":{"_0":"."}},{"number":{"_0":4}}])";
    const std::vector<Cell> whole = SpoolRecordDecoder().decodeCells(record);
    // Each pair is a first column and a count, against a record of four cells. {3, 10} runs over
    // the end and gives one cell; {4, 1} and {9, 9} start at or past the end and give none, as
    // does the zero count of {2, 0}. None of these is an error.
    const std::pair<std::size_t, std::size_t> ranges[] = {{0, 4}, {1, 2}, {3, 10},
                                                          {4, 1}, {9, 9}, {2, 0}};
    for (const auto& [first, count] : ranges) {
        // Both ends are clamped to the record, so begin never exceeds end and the iterators stay
        // valid: {9, 9} becomes 4 to 4, {1, 2} becomes 1 to 3.
        const std::size_t begin = std::min(first, whole.size());
        const std::size_t end = std::min(whole.size(), begin + count);
        const std::vector<Cell> expected(whole.begin() + static_cast<std::ptrdiff_t>(begin),
                                         whole.begin() + static_cast<std::ptrdiff_t>(end));
        EXPECT_EQ(SpoolRecordDecoder().decodeCells(record, first, count), expected)
            << first << "+" << count;
        // Another layout goes through the general decoder and is cut the same way.
        const std::string spaced = R"([ {"number":{"_0":1}}, {"text":{"_0":"t\"wo"}}, )"
                                   R"({"missing":{"_0":"."}}, {"number":{"_0":4}} ])";
        EXPECT_EQ(SpoolRecordDecoder().decodeCells(spaced, first, count), expected)
            << first << "+" << count;
    }
}

TEST(SpoolRecordDecoder, RefusesAnythingElse) {
    std::vector<CellView> cells;
    std::string scratch;
    for (const char* record :
         {"", "[", "[{}]", R"([{"number":{"_0":1}})", R"([{"number":{"_0":1}}]x)",
          R"([{"number":{"_0":"1"}}])", R"([{"text":{"_0":"\u20ac"}}])",
          R"([{"number":{"_0":01}}])", R"([{"number":{"_0":1.}}])", R"([{"number":{"_0":-}}])",
          R"([{"number":{"_0":1e}}])", R"([{"text":{"_0":"\q"}}])",
          R"([{"number":{"_0":1},"x":1}])", R"([{"number":{"_0":1}};{"number":{"_0":1}}])"}) {
        EXPECT_FALSE(decodeSpoolRecord(record, cells, scratch)) << record;
    }
}

// Column 0 of this fixture holds the row's index from 0, so the first cell alone tells whether the
// scan began at the right record and moved on by one.
TEST(RowScanner, StartsAtAnyRow) {
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    for (std::int64_t first :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{12345}, table->rowCount() - 1}) {
        RowScanner scanner(table->spool(), first);
        // At most 300 rows are read from each start; the cap at rowCount leaves a single row for
        // the last one.
        for (std::int64_t i = first; i < std::min(first + 300, table->rowCount()); ++i) {
            const auto* cells = scanner.next();
            ASSERT_NE(cells, nullptr) << "row " << i;
            ASSERT_EQ(cells->at(0).number(), static_cast<double>(i)) << "from " << first;
        }
    }
    // Starting exactly at rowCount is allowed and gives an empty scan, not an error.
    RowScanner pastTheEnd(table->spool(), table->rowCount());
    EXPECT_EQ(pastTheEnd.next(), nullptr);
}

TEST(RowScanner, ShortSpoolIsReported) {
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    // The file is cut through its descriptor while the table's offsets stay as they were, so the
    // scanner expects bytes that are gone.
    ASSERT_EQ(::ftruncate(table->spool().descriptor(), 100), 0);
    RowScanner scanner(table->spool());
    try {
        // The first call has to throw. A null here would make a cut spool look like a table that
        // simply ended.
        scanner.next();
        FAIL() << "scanned a cut spool";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot read the local row cache.");
    }
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// A statistic of a wide table's first variables reads only the start of each row; a start that
// cuts one of the wanted cells (a long text) is read again whole. Either way the cells are the
// row's own.
TEST(RowScanner, TheFirstCellsOfWideRowsAreTheRowsOwn) {
    testing::ScratchDirectory folder;
    const int rows = 5;
    std::vector<testing::ColumnSpec> columns;
    std::vector<Cell> numbers;
    std::vector<Cell> texts;
    for (int row = 0; row < rows; ++row) {
        numbers.push_back(Cell::number(row * 1.5));
        // Row 1's text is longer than the start that is read for two cells.
        texts.push_back(Cell::text(std::string(row == 1 ? 900 : 3, static_cast<char>('a' + row))));
    }
    columns.push_back({"n", numbers});
    columns.push_back({"t", texts, true});
    // With these the rows have 402 cells, far more than the scans below ask for.
    for (int extra = 0; extra < 400; ++extra) {
        std::string name = std::to_string(extra); // GCC 12 at -O3 warns on "x" + to_string
        name.insert(name.begin(), 'x');
        columns.push_back({name, numbers});
    }
    auto table = testing::makeTable(folder, columns);
    // The limits fall around the long text in column 1: one cell stops before it, two end with it,
    // three go one cell beyond it.
    for (std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        RowScanner scanner(table->spool(), 0, limit);
        for (std::int64_t i = 0; i < rows; ++i) {
            const auto* cells = scanner.next();
            ASSERT_NE(cells, nullptr);
            const std::vector<Cell> expected = table->row(i, 0, limit);
            ASSERT_EQ(cells->size(), limit);
            for (std::size_t j = 0; j < limit; ++j) {
                EXPECT_TRUE(sameCell((*cells)[j], expected[j]))
                    << "row " << i << " column " << j << " of " << limit;
            }
        }
        // Reading only the starts of rows must not upset the row count: the scan still ends after
        // the fifth row.
        EXPECT_EQ(scanner.next(), nullptr);
    }
}

} // namespace
} // namespace lumetra
