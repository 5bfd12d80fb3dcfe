/*
 * Tests the Excel export from its parts up to whole files. The first cases cover text escaping,
 * the choice between number and text cells, and the worksheet limits, mostly without writing a
 * workbook. The later ones export a table, have a Python script read the workbook back as JSON
 * through WorkbookReadBack, and compare it with cells built by expectedCell and numberCell.
 * Numbers are compared by their bits, so rounding cannot hide a difference. The final test checks
 * that the temporary directory is left empty.
 */
#include "JsonReading.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/export/WorkbookWriter.h"
#include "LumetraCore/export/WorksheetCells.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <simdjson.h>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

constexpr const char* cellTooLong =
    "An Excel cell would exceed 32,767 characters. Choose JSON for this table.";
constexpr const char* tooLarge =
    "This table exceeds Excel worksheet limits. Choose CSV, TSV or JSON.";

// Only OrvoError is caught, so an exception of another type escapes and fails the test. The fixed
// text for success turns a missing error into a readable mismatch.
std::string failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const orvo::OrvoError& error) {
        return error.what();
    }
    return "no failure";
}

struct EscapeCase {
    std::string text;
    std::string escaped;

    // GoogleTest finds this function by argument lookup when it names a case; PrintToString quotes
    // the text and makes control characters visible.
    friend void PrintTo(const EscapeCase& example, std::ostream* out) {
        *out << ::testing::PrintToString(example.text);
    }
};

class EscapeCellTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeCellTextTest, Escapes) {
    EXPECT_EQ(escapeCellText(GetParam().text), GetParam().escaped);
}

// A carriage return is escaped, while tab and newline stay. Text that already looks like an escape
// has its first underscore escaped, or a reader would turn "_x0041_" into "A"; this takes exactly
// four hex digits, so "_x004_" stays. The text with a NUL passes its length, 9, because a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeCellTextTest,
    ::testing::Values(EscapeCase{"plain text", "plain text"},
                      EscapeCase{"a & b < c > d", "a &amp; b &lt; c &gt; d"},
                      EscapeCase{"quotes \" and ' stay", "quotes \" and ' stay"},
                      EscapeCase{"cr\rlf\ntab\t", "cr_x000D_lf\ntab\t"},
                      EscapeCase{"_x0041_", "_x005F_x0041_"},
                      EscapeCase{"_X00aF_", "_x005F_X00aF_"}, EscapeCase{"_x004_", "_x004_"},
                      EscapeCase{"_x00G1_", "_x00G1_"}, EscapeCase{"snake_case", "snake_case"},
                      EscapeCase{std::string("nul\0bell\x07", 9), "nul_x0000_bell_x0007_"},
                      EscapeCase{"\xEF\xBF\xBE|\xEF\xBF\xBF|\xEF\xBF\xBD",
                                 "_xFFFE_|_xFFFF_|\xEF\xBF\xBD"},
                      EscapeCase{"Zo\xC3\xAB \xE6\x97\xA5", "Zo\xC3\xAB \xE6\x97\xA5"}));

TEST(EscapeCellText, LengthLimitCountsUtf16CodeUnitsBeforeEscaping) {
    EXPECT_EQ(escapeCellText(std::string(32767, 'a')).size(), 32767u);
    EXPECT_EQ(failureOf([] { escapeCellText(std::string(32768, 'a')); }), cellTooLong);
    // "&" grows to five bytes when escaped, but the limit looks at the text before that.
    EXPECT_NO_THROW(escapeCellText(std::string(32767, '&')));
    // Three bytes of UTF-8, one code unit: 20,000 of them fit.
    std::string wide;
    // That is 60,000 bytes, so a limit that counted bytes would refuse the text.
    for (int i = 0; i < 20000; ++i) {
        wide += "\xE6\x97\xA5";
    }
    EXPECT_NO_THROW(escapeCellText(wide));
    // Four bytes of UTF-8, two code units (a surrogate pair): 16,384 of them do not.
    std::string astral;
    // 16,384 pairs make 32,768 units, one more than allowed, although there are far fewer
    // characters than the limit.
    for (int i = 0; i < 16384; ++i) {
        astral += "\xF0\x9F\x98\x80";
    }
    EXPECT_EQ(failureOf([&] { escapeCellText(astral); }), cellTooLong);
    // Dropping one character of four bytes leaves 32,766 units, and the "a" fills the limit
    // exactly.
    EXPECT_NO_THROW(escapeCellText(astral.substr(4) + "a"));
}

// The shortcut must agree with the rule as written: format with %.15g, read back, compare.
TEST(WorkbookNumber, AgreesWithTheFifteenDigitRoundTrip) {
    // Negative zero needs its own test, because it compares equal to zero and would otherwise pass
    // the round trip.
    auto literalRule = [](double x) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", x);
        double back = 0;
        auto [end, error] = std::from_chars(text, text + std::strlen(text), back);
        return error == std::errc() && back == x && !(x == 0 && std::signbit(x));
    };
    // A fixed start repeats the same states on each run, so a failure can be reproduced. It must
    // not be 0, since shifts and exclusive-ors of 0 stay 0.
    std::uint64_t state = 42;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 300000; ++i) {
        double x;
        // Four kinds of number take turns: thousandths from -5000 to just under 95000, up to six
        // digits scaled by powers of ten from -20 to 19, raw bit patterns, and fractions from 0 up
        // to but not including 1, made of 53 random bits.
        switch (i % 4) {
        case 0:
            x = static_cast<double>(next() % 100000000) / 1000.0 - 5000.0;
            break;
        case 1:
            x = static_cast<double>(next() % 1000000) *
                std::pow(10.0, static_cast<double>(next() % 40) - 20);
            break;
        case 2:
            std::memcpy(&x, &state, sizeof x);
            next();
            break;
        default:
            x = static_cast<double>(next() >> 11) / 9007199254740992.0;
            break;
        }
        // Raw bit patterns include infinities and NaN, which have no decimal round trip to
        // compare.
        if (!std::isfinite(x)) {
            continue;
        }
        // ASSERT stops at the first disagreement instead of printing up to 300,000 of them.
        ASSERT_EQ(isWorkbookNumber(x, numberText(x)), literalRule(x)) << numberText(x);
    }
    EXPECT_TRUE(isWorkbookNumber(0.1, "0.1"));
    // The sum needs 17 digits, 0.30000000000000004; with 15 it reads back as 0.3, a different
    // number.
    EXPECT_FALSE(isWorkbookNumber(0.1 + 0.2, numberText(0.1 + 0.2)));
    EXPECT_TRUE(isWorkbookNumber(3.0, "3"));
    EXPECT_TRUE(isWorkbookNumber(0.0, "0"));
    EXPECT_FALSE(isWorkbookNumber(-0.0, "-0"));
    EXPECT_FALSE(isWorkbookNumber(INFINITY, "inf"));
    // Sixteen digits: with 15 it rounds to 9e+15, one more than the value. The next line shows
    // that trailing zeros do not count against the limit.
    EXPECT_FALSE(isWorkbookNumber(8999999999999999.0, "8999999999999999"));
    EXPECT_TRUE(isWorkbookNumber(100000.0, "100000"));
}

TEST(WorkbookLimits, RowsAndColumns) {
    // A worksheet has 1,048,576 rows and the header takes one, which leaves 1,048,575 for data.
    EXPECT_NO_THROW(checkWorksheetLimits(1048575, 16384));
    EXPECT_EQ(failureOf([] { checkWorksheetLimits(1048576, 1); }), tooLarge);
    EXPECT_EQ(failureOf([] { checkWorksheetLimits(0, 16385); }), tooLarge);
    EXPECT_NO_THROW(checkMetadataRows(1, 1048575));
    EXPECT_EQ(failureOf([] { checkMetadataRows(2, 1048575); }),
              "Metadata exceeds Excel row limits. Choose JSON.");
}

TEST(WorkbookLimits, TooManyRowsFailBeforeAnythingIsWritten) {
    auto table = DataTable::open(testing::fixture("no-rows.sav"));
    ScratchDirectory staging;
    RowProgress rows(table->rowCount(), {}, {});
    EXPECT_EQ(failureOf([&] {
                  // The row count is only an argument here, so the limit can be reached with an
                  // empty table instead of a fixture of a million rows.
                  writeWorkbook(ExportColumns(*table), 1048576, staging / "out.xlsx", rows);
              }),
              tooLarge);
    // The empty folder shows that the limit is checked before the output file is created.
    EXPECT_TRUE(std::filesystem::is_empty(staging.path()));
    // One row fewer passes the check: the writer then asks the table for rows it does not hold.
    EXPECT_EQ(failureOf([&] {
                  writeWorkbook(ExportColumns(*table), 1048575, staging / "out.xlsx", rows);
              }),
              "Row is outside the table.");
}

TEST(WorkbookLimits, AnOverlongCellFailsTheExportAndLeavesNothing) {
    ScratchDirectory folder;
    auto table = DataTable::open(testing::fixture("long-text.dta"));
    auto destination = folder / "out.xlsx";
    EXPECT_EQ(failureOf([&] { TableExport::write(*table, TableFormat::xlsx, destination); }),
              cellTooLong);
    EXPECT_FALSE(std::filesystem::exists(destination));
}

// What an independent reader (openpyxl) finds in a workbook.
class WorkbookReadBack {
public:
    // The checks are EXPECT because ASSERT returns from the function, which GoogleTest does not
    // allow in a constructor.
    explicit WorkbookReadBack(const std::filesystem::path& file) {
        auto result =
            testing::runCommand(testing::shellQuoted(LUMETRA_PYTHON) + " " +
                                testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/read_back.py") +
                                " xlsx " + testing::shellQuoted(file.string()));
        EXPECT_EQ(result.status, 0) << result.standardError;
        json = simdjson::padded_string(result.standardOutput);
        EXPECT_EQ(parser.parse(json).get(document), simdjson::SUCCESS);
    }

    std::vector<std::string> sheets() {
        std::vector<std::string> names;
        for (auto name : testing::arrayOf(document["sheets"].value())) {
            names.emplace_back(testing::stringOf(name));
        }
        return names;
    }

    // Each cell as "n:<16 hex digits>" or "t:<text>".
    std::vector<std::vector<std::string>> sheet(const char* name) {
        std::vector<std::vector<std::string>> rows;
        for (auto row : testing::arrayOf(document[name].value())) {
            auto& cells = rows.emplace_back();
            for (auto cell : testing::arrayOf(row)) {
                simdjson::dom::object object = testing::objectOf(cell);
                std::string_view text;
                // A cell without "bits" is a text cell. Both kinds are copied into strings, so the
                // rows stay valid after this object is gone, as with the temporary readers used
                // further down.
                if (object["bits"].get_string().get(text) == simdjson::SUCCESS) {
                    cells.push_back("n:" + std::string(text));
                } else {
                    cells.push_back("t:" + std::string(testing::stringOf(object["text"])));
                }
            }
        }
        return rows;
    }

private:
    simdjson::padded_string json;
    simdjson::dom::parser parser;
    // Points into memory owned by parser, so it is valid only while parser lives and parses
    // nothing else.
    simdjson::dom::element document;
};

// Writes the highest byte first by walking backwards through a little-endian double: 3.0 gives
// "n:4008000000000000". Unlike ==, this tells -0.0 from 0.0.
std::string numberCell(double value) {
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    std::string hex = "n:";
    for (int i = 7; i >= 0; --i) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// A number that Excel's 15 digits would change is expected as text, so that no digit is lost;
// missing values and texts take the same path through their display text.
std::string expectedCell(const Cell& cell) {
    if (cell.isNumber()) {
        double value = *cell.numberValue();
        if (isWorkbookNumber(value, cell.displayText())) {
            return numberCell(value);
        }
    }
    return "t:" + cell.displayText();
}

class WorkbookFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WorkbookFixtureTest, ReadsBackWithExactlyTheTablesCells) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    ScratchDirectory folder;
    TableExport::write(*table, TableFormat::xlsx, folder / "out.xlsx");
    WorkbookReadBack workbook(folder / "out.xlsx");
    EXPECT_EQ(workbook.sheets(), (std::vector<std::string>{"Data", "Metadata"}));

    // Starts with one empty row, which the loop below fills with the header. For a table without
    // rows it stays the only one.
    std::vector<std::vector<std::string>> data{{}};
    for (const Variable& variable : table->variables()) {
        data[0].push_back("t:" + variable.name);
    }
    for (std::int64_t i = 0; i < table->rowCount(); ++i) {
        auto& row = data.emplace_back();
        for (const Cell& cell : table->row(i)) {
            row.push_back(expectedCell(cell));
        }
    }
    // Compares the whole grid at once, so an extra row or a cell too many fails as well.
    EXPECT_EQ(workbook.sheet("Data"), data);

    std::vector<std::vector<std::string>> metadata{{"t:Variable", "t:Description", "t:Type",
                                                    "t:Format", "t:Record", "t:Value / lower",
                                                    "t:Label / upper"}};
    for (const Variable& variable : table->variables()) {
        // Each record repeats the variable's name, label, type and format; only the last three
        // columns differ. The order is fixed: the variable itself, its value labels, then its
        // missing ranges.
        auto row = [&](std::string record, std::string first, std::string second) {
            metadata.push_back({"t:" + variable.name, "t:" + variable.label, "t:" + variable.kind,
                                "t:" + variable.format, "t:" + record, "t:" + first,
                                "t:" + second});
        };
        row("Variable", "", "");
        for (const auto& [value, label] : variable.labels) { // std::map: code point order
            row("Value label", value, label);
        }
        for (const MissingRange& range : variable.ranges) {
            row("Missing range", range.lo.displayText(), range.hi.displayText());
        }
    }
    EXPECT_EQ(workbook.sheet("Metadata"), metadata);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookFixtureTest,
                         ::testing::Values("mixed-plain.sav", "mixed-rows.sav", "mixed.zsav",
                                           "mixed-117.dta", "mixed-118.dta", "mixed-119.dta",
                                           "no-rows.sav", "many-rows.sav"));

TEST(Workbook, AwkwardTextsAndNumbersReadBackExactly) {
    ScratchDirectory folder;
    const std::vector<std::string> texts = {"a & b < c > d",
                                            "cr\rhere",
                                            "tab\tand\nline",
                                            "_x0041_",
                                            "Zo\xC3\xAB \xE6\x97\xA5\xF0\x9F\x98\x80",
                                            ""};
    std::vector<Cell> textCells;
    for (const std::string& text : texts) {
        textCells.push_back(Cell::text(text));
    }
    auto table = testing::makeTable(
        folder, {{"t", textCells, true},
                 {"x",
                  {Cell::number(0.1), Cell::number(0.1 + 0.2), Cell::number(3), Cell::number(-0.0),
                   Cell::missing("."), Cell::number(1e300)}}});
    TableExport::write(*table, TableFormat::xlsx, folder / "out.xlsx");
    auto data = WorkbookReadBack(folder / "out.xlsx").sheet("Data");
    // A header and six rows, which is why the indexes below are one higher than those of the
    // values.
    ASSERT_EQ(data.size(), 7u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Compared with the original texts, so an escape written for the carriage return or for
        // "_x0041_" must be undone when the file is read.
        EXPECT_EQ(data[i + 1][0], "t:" + texts[i]) << i;
    }
    EXPECT_EQ(data[1][1], numberCell(0.1));
    EXPECT_EQ(data[2][1], "t:0.30000000000000004");
    EXPECT_EQ(data[3][1], numberCell(3));
    // Stored as text because the number rule refuses negative zero.
    EXPECT_EQ(data[4][1], "t:-0");
    EXPECT_EQ(data[5][1], "t:.");
    EXPECT_EQ(data[6][1], numberCell(1e300));
}

TEST(Workbook, ValueLabelsAreListedInTextOrder) {
    auto table = DataTable::open(testing::sampleFile());
    ScratchDirectory folder;
    TableExport::write(*table, TableFormat::xlsx, folder / "out.xlsx");
    std::vector<std::string> incomeCodes;
    for (const auto& row : WorkbookReadBack(folder / "out.xlsx").sheet("Metadata")) {
        // Columns 0, 4 and 5 of the metadata sheet hold the variable, the kind of record and the
        // value.
        if (row[0] == "t:income" && row[4] == "t:Value label") {
            incomeCodes.push_back(row[5]);
        }
    }
    // In text order "-8" comes before "-9", as "8" sorts before "9"; by value it would be the
    // other way round.
    EXPECT_EQ(incomeCodes, (std::vector<std::string>{"t:-8", "t:-9"}));
}

TEST(Workbook, StagingFolderIsGoneAfterSuccessAndFailure) {
    ScratchDirectory folder;
    ScratchDirectory temporary;
    const char* previous = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    auto table = DataTable::open(testing::fixture("mixed-plain.sav"));
    TableExport::write(*table, TableFormat::xlsx, folder / "out.xlsx");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    auto overlong = DataTable::open(testing::fixture("long-text.dta"));
    // The failing export is the harder case: the staging folder has to go while the exception is
    // on its way out.
    EXPECT_ANY_THROW(TableExport::write(*overlong, TableFormat::xlsx, folder / "bad.xlsx"));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    // The checks above are EXPECT, so a failed one does not skip this step and leave later tests
    // with a folder that no longer exists.
    if (previous) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

} // namespace
} // namespace lumetra
