// SPSS, Stata and SAS transport files written from a table: read back through Lumetra, the same
// cells and the same dictionary, dates on the same days, and every change the target forced
// reported.
#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/DateText.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// The file's name depends on the format alone ("written.sav", "written.dta"), so a second call
// with the same folder and format meets the first call's file; tests that convert twice use two
// folders. Some tests open this name themselves to look at the raw bytes.
std::shared_ptr<const DataTable> writtenAndRead(const DataTable& table, TableFormat format,
                                                const ScratchDirectory& folder,
                                                ConversionReport* report = nullptr) {
    const auto path = folder / ("written." + std::string(rawValue(format)));
    ConversionReport changes = TableExport::write(table, format, path);
    // A caller that passes no report drops the changes unseen, so a test that cares about them
    // must ask.
    if (report) {
        *report = changes;
    }
    return DataTable::open(path);
}

// Copies the whole table into memory, so that two tables can be compared with one EXPECT_EQ, row
// order included.
std::vector<std::vector<Cell>> rowsOf(const DataTable& table) {
    std::vector<std::vector<Cell>> rows;
    for (std::int64_t i = 0; i < table.rowCount(); ++i) {
        rows.push_back(table.row(i));
    }
    return rows;
}

// Any other ending falls through to sav, so a fixture of a third package would be converted, not
// copied in its own format.
TableFormat ownFormat(const std::string& fixture) {
    return fixture.ends_with(".dta")    ? TableFormat::dta
           : fixture.ends_with(".zsav") ? TableFormat::zsav
                                        : TableFormat::sav;
}

// The parameter is a fixture's file name; its ending also picks the format it is written back in.
class RoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTripTest, KeepsEveryCellAndTheDictionary) {
    ScratchDirectory folder;
    auto source = DataTable::open(testing::fixture(GetParam()));
    ConversionReport report;
    auto copy = writtenAndRead(*source, ownFormat(GetParam()), folder, &report);
    // A file written in its own format forces no change, so the report must have no text. The
    // comparisons below then check that this silence is true.
    EXPECT_EQ(conversionReportText(report), "");
    EXPECT_EQ(copy->variables(), source->variables());
    EXPECT_EQ(copy->fileLabel(), source->fileLabel());
    EXPECT_EQ(copy->rowCount(), source->rowCount());
    EXPECT_EQ(rowsOf(*copy), rowsOf(*source));
    if (ownFormat(GetParam()) == TableFormat::dta) {
        EXPECT_EQ(copy->sets(), source->sets()); // Stata files name their label sets
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTripTest,
                         ::testing::Values("mixed-plain.sav", "mixed-rows.sav", "mixed.zsav",
                                           "open-ranges.sav", "dates.sav", "many-blocks.zsav",
                                           "mixed-117.dta", "mixed-118.dta", "mixed-119.dta",
                                           "long-text.dta", "dates.dta", "floats.dta",
                                           "no-rows.sav"),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test's
                             // name, so "mixed-117.dta" becomes "mixed_117_dta". Two fixtures that
                             // differ only in punctuation would end up with the same name, which
                             // GoogleTest refuses.
                             std::string name = info.param;
                             for (char& c : name) {
                                 // The cast matters: isalnum is undefined for a negative char.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The same cell as the target shows it: a date on the same day and time, a user-missing value
// as a plain value, a tagged missing value as system-missing where the target has none.
void expectSameCells(const DataTable& source, const DataTable& target, TableFormat format) {
    // value() fails for a format that is not a statistical one, so text formats cannot be checked
    // with this function.
    const auto statistical = statisticalFormatOf(format).value();
    // The loops below index the target with the source's counts, so both sizes are asserted first.
    // An ASSERT here leaves this function only; the calling test goes on.
    ASSERT_EQ(source.variables().size(), target.variables().size());
    ASSERT_EQ(source.rowCount(), target.rowCount());
    for (std::size_t column = 0; column < source.variables().size(); ++column) {
        const Variable& from = source.variables()[column];
        const Variable& to = target.variables()[column];
        EXPECT_EQ(to.label, from.label);
        // Asks whether this variable's numbers change on the way to this target. A missing cell in
        // a date column holds no number, so it passes the three date branches and is compared as a
        // missing code further down.
        const bool isDate = dateConversion(from, statistical).has_value();
        const DateDisplay fromDisplay = dateDisplayOf(from.format, from.formatFamily);
        const DateDisplay toDisplay = dateDisplayOf(to.format, to.formatFamily);
        for (std::int64_t row = 0; row < source.rowCount(); ++row) {
            const Cell a = source.row(row)[column];
            const Cell b = target.row(row)[column];
            // SAS dates are compared by the text each side's own format shows, because the check
            // further down converts back to Stata's or SPSS's terms and has no way back to SAS's.
            // This branch must stay ahead of that one.
            if (isDate && a.isNumber() && sourcePackage(from) == SourcePackage::sas) {
                EXPECT_EQ(dateText(*b.numberValue(), toDisplay),
                          dateText(*a.numberValue(), fromDisplay))
                    << from.name << " row " << row;
            } else if (isDate && a.isNumber() &&
                       (fromDisplay.kind == DateDisplay::Kind::stataWeek ||
                        fromDisplay.kind == DateDisplay::Kind::stataMonth ||
                        fromDisplay.kind == DateDisplay::Kind::stataQuarter ||
                        fromDisplay.kind == DateDisplay::Kind::stataHalf)) {
                // A period becomes its first day (the rules' own test has the known dates).
                EXPECT_TRUE(dateText(*b.numberValue(), toDisplay).has_value()) << from.name;
            } else if (isDate && a.isNumber()) {
                // Back through the opposite conversion: the same instant, to the millisecond
                // (the target's format may show fewer decimals than the value holds).
                const auto back = dateConversion(to, sourcePackage(from) == SourcePackage::stata
                                                         ? StatisticalFormat::dta
                                                         : StatisticalFormat::sav);
                // Asserted because the next line dereferences it: a target format that is no
                // longer recognised as a date would leave back empty.
                ASSERT_TRUE(back.has_value()) << to.format;
                // apply turns the target's number into the source's own unit, so the tolerance is
                // in that unit too. It absorbs the rounding of the two conversions.
                EXPECT_NEAR(back->apply(*b.numberValue()), *a.numberValue(), 1e-6)
                    << from.name << " row " << row;
            } else if (a.isMissingCode()) {
                // SAS's .A–.Z are Stata's .a–.z; SPSS has system-missing only.
                std::string code = a.displayText();
                // These two targets have tagged missing values; in sav and zsav a tag is expected
                // to collapse to system-missing.
                const bool keepsTags = format == TableFormat::dta || format == TableFormat::xpt;
                // The condition covers both tests before the question mark. ".a" stays ".a" for
                // dta and becomes "." for sav; "._" is expected as "." in every target, the
                // transport file included.
                code = !keepsTags || code == "._" ? "." : code;
                // Makes ".A" and ".a" equal, since the same tag is spelled in capitals by SAS and
                // in small letters by Stata.
                const auto lower = [](std::string text) {
                    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
                        return static_cast<char>(std::tolower(c));
                    });
                    return text;
                };
                EXPECT_EQ(lower(b.displayText()), lower(code)) << from.name << " row " << row;
            } else if (format == TableFormat::xpt && a.isText()) {
                // A transport file pads its texts with spaces, which readers take off.
                std::string text = a.string();
                // "ab  " has its last non-space at 1, so erase(2) leaves "ab". For an empty or
                // all-space text the search gives npos, which wraps to 0 when 1 is added, and the
                // whole text goes.
                text.erase(text.find_last_not_of(' ') + 1);
                // Compared as shown text, not as cells, so an empty source text matches whatever
                // cell displays as nothing.
                EXPECT_EQ(b.displayText(), text) << from.name << " row " << row;
            } else {
                // Plain numbers, user-missing values among them, and texts outside transport files
                // must be equal without any tolerance.
                EXPECT_EQ(b, a) << from.name << " row " << row;
            }
        }
    }
}

// Two legs, sample to Stata and Stata to SPSS, each checked against its own source; the last line
// then compares the two ends.
TEST(StatisticalExport, TheSampleCrossesToStataAndBack) {
    ScratchDirectory folder;
    ScratchDirectory back;
    auto sample = DataTable::open(testing::sampleFile());
    ConversionReport report;
    auto stata = writtenAndRead(*sample, TableFormat::dta, folder, &report);
    expectSameCells(*sample, *stata, TableFormat::dta);
    // The labels are compared whole: Stata can hold them as they are, unlike the labels on
    // fractions in a later test.
    EXPECT_EQ(stata->variables()[2].labels, sample->variables()[2].labels); // region
    EXPECT_EQ(stata->variables()[1].format, "%td");
    const std::string text = conversionReportText(report);
    EXPECT_NE(text.find("\u201Cinterview_date\u201D: dates and times written in Stata\u2019s "
                        "terms (days since "
                        "1960-01-01, %td) (1500 cells)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\u201Cincome\u201D: its user-missing values (-9 thru -1) are plain "
                        "values: Stata has no user-missing values"),
              std::string::npos)
        << text;

    // This leg starts from the Stata file, not the sample, so SPSS's date format has to be derived
    // from %td alone.
    auto spss = writtenAndRead(*stata, TableFormat::sav, back);
    expectSameCells(*stata, *spss, TableFormat::sav);
    EXPECT_EQ(spss->variables()[1].format, "DATE11");
    // Compares cells only. The dictionaries may differ by now, since income's user-missing values
    // were dropped on the way through Stata.
    EXPECT_EQ(rowsOf(*spss), rowsOf(*sample) /* the dates come home to the same second */);
}

TEST(StatisticalExport, AZsavOfSeveralZlibBlocksReadsBack) {
    // 100,000 texts of 100 random letters: 10 MB of rows that deflate cannot shrink below one
    // 4 MB block.
    std::vector<Cell> texts;
    std::vector<Cell> numbers;
    // A fixed seed gives the same texts on each run, so the size of the file does not vary from
    // run to run for want of luck.
    std::uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        std::string text(100, ' ');
        for (char& c : text) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
            state = state * 1664525u + 1013904223u;
            // Takes the top eight bits because the low bits of such a generator repeat after short
            // periods. A top byte of 200 gives 200 % 26 = 18, the letter s.
            c = static_cast<char>('a' + (state >> 24) % 26);
        }
        texts.push_back(Cell::text(std::move(text)));
        // Quarters are exact in binary, so the rows can be compared for equality: the last one is
        // 24999.75.
        numbers.push_back(Cell::number(i * 0.25));
    }
    ScratchDirectory folder;
    // The input goes to a folder of its own as small.sav; the copy is written to the second
    // folder.
    auto table = testing::makeTable(folder, {{"n", numbers}, {"t", texts, true}});
    ScratchDirectory output;
    auto copy = writtenAndRead(*table, TableFormat::zsav, output);
    // 0x3FF000 is 4,190,208 bytes. Random letters carry about 4.7 bits in each byte of 8, so the
    // 10 MB of text still take nearly 6 MB when deflated. A file above the limit shows that the
    // data did not fit in one block.
    EXPECT_GT(std::filesystem::file_size(output / "written.zsav"), 0x3FF000u);
    EXPECT_EQ(rowsOf(*copy), rowsOf(*table));
}

// The 8-byte names of a .sav's variable records (its first records), continuations left out.
std::vector<std::string> shortNamesOf(const std::filesystem::path& file) {
    const std::string bytes = testing::readFile(file);
    std::vector<std::string> names;
    // The header of an SPSS system file takes 176 bytes, and the variable records start right
    // behind it.
    std::size_t at = 176;
    // Copies the four bytes instead of casting the pointer, since an offset into a string need not
    // be aligned for an integer. They are read in the machine's own byte order.
    auto number = [&](std::size_t offset) {
        std::int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    };
    // Variable records have type 2, so the first record of another type ends the walk, as does a
    // rest shorter than the fixed 32 bytes.
    while (at + 32 <= bytes.size() && number(at) == 2) {
        const std::int32_t type = number(at + 4);
        const bool labelled = number(at + 8) == 1;
        // The count is negative when the missing values include a range: -2 is a range, -3 a range
        // and one value. Its size still tells how many 8-byte values follow.
        const std::int32_t missing = std::abs(number(at + 12));
        // Type -1 marks a continuation of the text before it. Its record must still be stepped
        // over, so only the name is skipped here.
        if (type != -1) {
            // The name keeps the spaces that fill it up to 8 bytes.
            names.push_back(bytes.substr(at + 24, 8));
        }
        at += 32;
        if (labelled) {
            // A label is a 4-byte length and its text, filled up to a multiple of 4. A label of 5
            // bytes takes 4 + (5 + 3) / 4 * 4 = 12. The length is read before at moves.
            at += 4 + (static_cast<std::size_t>(number(at)) + 3) / 4 * 4;
        }
        // The missing values come after the label, so this step cannot go before the one above.
        at += 8 * static_cast<std::size_t>(missing);
    }
    return names;
}

// Takes names as shortNamesOf returns them. The bytes of a non-ASCII letter fail the range test
// whether char is signed (below the space) or unsigned (above the tilde).
void expectDistinctAsciiNames(const std::vector<std::string>& names) {
    std::set<std::string> distinct;
    for (const std::string& name : names) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return c >= ' ' && c <= '~';
        })) << name;
        // SPSS does not tell capitals from small letters in names, so "ab" and "AB" count as a
        // repeat.
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_TRUE(distinct.insert(upper).second) << "repeated: " << name;
    }
}

TEST(StatisticalExport, EverySpssVariableRecordHasAShortNameOfItsOwn) {
    // Names that are no ASCII, and a text long enough (past 32,000 bytes) to be stored in 131
    // pieces of 252 bytes, each a variable record of its own.
    ScratchDirectory folder;
    // In UTF-8 the first name takes 18 bytes, more than the 8 a record has room for. The other two
    // take 7 each and would fit, but not as ASCII, so each of the three needs a short name made
    // for it.
    auto named = testing::makeTable(folder, {{"日本語の変数", {Cell::number(1)}},
                                             {"größe", {Cell::number(2)}},
                                             {"GRÖSSE", {Cell::number(3)}}});
    auto longText = DataTable::open(testing::fixture("long-text.dta"));
    for (TableFormat format : {TableFormat::sav, TableFormat::zsav}) {
        for (const auto& table : {named, longText}) {
            ScratchDirectory output;
            auto copy = writtenAndRead(*table, format, output);
            EXPECT_EQ(copy->variables().size(), table->variables().size());
            for (std::size_t i = 0; i < copy->variables().size(); ++i) {
                // The made-up short names must not show: the reader has to give back the full
                // names.
                EXPECT_EQ(copy->variables()[i].name, table->variables()[i].name);
            }
            // A .zsav compresses its rows but not its dictionary, so the same walk over the
            // records serves both formats.
            const auto names = shortNamesOf(output / ("written." + std::string(rawValue(format))));
            // Not an equality, because one very long text adds a record with its own name for each
            // of its pieces.
            EXPECT_GE(names.size(), table->variables().size());
            expectDistinctAsciiNames(names);
        }
    }
}

TEST(StatisticalExport, StataTaggedMissingValuesBecomeSystemMissingInSpss) {
    ScratchDirectory folder;
    auto source = DataTable::open(testing::fixture("mixed-118.dta"));
    ConversionReport report;
    auto spss = writtenAndRead(*source, TableFormat::zsav, folder, &report);
    // With zsav as the target this expects "." wherever the source has a tag, while other cells
    // must be unchanged.
    expectSameCells(*source, *spss, TableFormat::zsav);
    EXPECT_NE(
        conversionReportText(report).find(
            "tagged missing values (.a\u2013.z) became system-missing: SPSS has none (1 cell)"),
        std::string::npos)
        << conversionReportText(report);
}

TEST(StatisticalExport, DatesOfEveryPackageLandOnTheSameDay) {
    for (const char* fixture : {"dates.sav", "dates.dta", "mixed.sas7bdat", "mixed-v8.xpt"}) {
        for (TableFormat format : {TableFormat::sav, TableFormat::dta, TableFormat::xpt}) {
            // expectSameCells names only the variable and row, so this adds which of the twelve
            // conversions failed.
            SCOPED_TRACE(std::string(fixture) + " as " + std::string(rawValue(format)));
            ScratchDirectory folder;
            auto source = DataTable::open(testing::fixture(fixture));
            // The copy is a temporary that lives until the end of this statement, so the reference
            // passed on stays valid throughout the call.
            expectSameCells(*source, *writtenAndRead(*source, format, folder), format);
        }
    }
}

TEST(StatisticalExport, WhatStataCannotHoldIsReportedAndNothingElseChanges) {
    ScratchDirectory folder;
    // Each column but the last and Q_1 breaks one or more of Stata's rules: a reserved word with a
    // label on 1.5, a dot in a name along with the single missing value 9, and durations of 100
    // hours and of minus one hour. The other two must pass without a word.
    auto table = testing::makeTable(
        folder,
        {{"if", {Cell::number(1.5), Cell::number(2)}, false, {}, {{1.5, "half"}, {2, "two"}}},
         {"q.1", {Cell::number(1), Cell::number(9)}, false, {{9, 9}}},
         {"Q_1", {Cell::number(3), Cell::missing(".")}},
         {"tm", {Cell::number(360000), Cell::number(-3600)}, false, {}, {}, "TIME8"},
         {"text", {Cell::text("a"), Cell::text("")}, true, {}, {}}});
    ScratchDirectory output;
    ConversionReport report;
    auto stata = writtenAndRead(*table, TableFormat::dta, output, &report);
    // The whole text is compared, so an extra line, a missing one or another order fails. Lines
    // come in column order.
    EXPECT_EQ(conversionReportText(report),
              "\u201Cif\u201D: renamed to \u201Cif_\u201D: it is a word of Stata\u2019s language\n"
              "\u201Cif\u201D: 1 value label is not written: Stata labels only whole numbers up "
              "to 2,147,483,620\n"
              "\u201Cq.1\u201D: renamed to \u201Cq_1\u201D: Stata names are letters, digits and "
              "_, and do not start with a digit\n"
              "\u201Cq.1\u201D: its user-missing values (9) are plain values: Stata has no "
              "user-missing values (1 cell)\n"
              "\u201Ctm\u201D: durations of a day or more, or below zero, show only their time "
              "of day in Stata (their milliseconds are all kept) (2 cells)\n"
              "\u201Ctm\u201D: dates and times written in Stata\u2019s terms (milliseconds, "
              "%tcHH:MM:SS) (2 cells)\n");
    std::vector<std::string> names;
    for (const Variable& variable : stata->variables()) {
        names.push_back(variable.name);
    }
    // q.1 may become q_1 although Q_1 exists: Stata's names tell capitals from small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"if_", "q_1", "Q_1", "tm", "text"}));
    // The label of 1.5 is gone and the one of 2 is left, under its value's shown text.
    EXPECT_EQ(stata->variables()[0].labels, (ValueLabels{{"2", "two"}}));
    // SPSS counts seconds and Stata milliseconds: 360000 * 1000 = 360000000.
    EXPECT_EQ(stata->row(0)[3], Cell::number(360000000)); // 100 hours, kept to the millisecond
    // The 9 itself is still in the data; it has merely stopped counting as missing.
    EXPECT_FALSE(stata->variables()[1].isMissing(Cell::number(9)));
}

TEST(StatisticalExport, ChosenVariablesOnlyAndAnEmptyReportForAnExactCopy) {
    ScratchDirectory folder;
    auto source = DataTable::open(testing::fixture("mixed-rows.sav"));
    const std::string chosen = source->variables().back().name;
    const auto path = folder / "one.sav";
    ExportOptions options;
    options.view = View::of(*source);
    // Replaces the view's columns with the last variable, found by name; nothing else in the view
    // is touched.
    options.view->columns = columnsNamed(*source, {chosen});
    const ConversionReport report =
        TableExport::write(*source, TableFormat::sav, path, {}, {}, options);
    // Leaving variables out is the caller's choice and not a change forced by the format, so it is
    // not reported.
    EXPECT_TRUE(report.empty());
    auto copy = DataTable::open(path);
    ASSERT_EQ(copy->variables().size(), 1u);
    // Compares the complete variable, so its place as the file's sole column must not alter its
    // labels, format or missing values.
    EXPECT_EQ(copy->variables()[0], source->variables().back());
}

TEST(StatisticalExport, ABatchConvertsEveryFileAndTellsItsChanges) {
    ScratchDirectory folder;
    std::vector<std::string> told;
    const auto converted = convertBatch(
        {testing::fixture("mixed-118.dta"), testing::fixture("dates.sav")}, folder.path(),
        TableFormat::sav, {}, {}, {}, {}, [&](const std::string& line) { told.push_back(line); });
    // Results are numbered in the order of the inputs, and convertBatch returns the folder that
    // holds them.
    EXPECT_EQ(DataTable::open(converted / "001-mixed-118.sav")->rowCount(),
              DataTable::open(testing::fixture("mixed-118.dta"))->rowCount());
    EXPECT_TRUE(std::filesystem::exists(converted / "002-dates.sav"));
    // Asserted because front() on an empty vector is undefined.
    ASSERT_FALSE(told.empty());
    // In a batch a change is told with its source file's path ahead of the variable's name, so
    // that lines from several files can be told apart.
    EXPECT_TRUE(told.front().starts_with("\u201C" + testing::fixture("mixed-118.dta").string() +
                                         "\u201D, \u201C"))
        << told.front();
}

// Changes go to standard error and leave standard output empty, and they do not make the command
// fail: the status is 0 with or without them.
TEST(StatisticalExportCli, PrintsTheReportAndWritesItAsJson) {
    ScratchDirectory folder;
    const auto output = folder / "out.dta";
    const auto json = folder / "changes.json";
    auto result = testing::runCommand(
        testing::cliCommand("convert " + testing::quotedFixture("mixed-rows.sav") + " -o " +
                            testing::shellQuoted(output.string()) + " --report " +
                            testing::shellQuoted(json.string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find("\u201Cq1\u201D: its user-missing values (9) are plain "
                                        "values: Stata has no user-missing values (1 cell)\n"),
              std::string::npos)
        << result.standardError;
    const std::string report = testing::readFile(json);
    EXPECT_TRUE(report.starts_with("{\"target\":\"dta\",\"changes\":[{\"variable\":\"q1\","))
        << report;
    // The JSON carries the same count as the "(1 cell)" of the text.
    EXPECT_NE(report.find("\"cells\":1}"), std::string::npos) << report;

    // An exact copy says nothing, and its report lists no change.
    result = testing::runCommand(
        testing::cliCommand("convert " + testing::quotedFixture("mixed-118.dta") + " -o " +
                            testing::shellQuoted((folder / "copy.dta").string()) + " --report " +
                            testing::shellQuoted(json.string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    // The second run is given the same report path, so this also shows that the earlier report is
    // replaced and not added to.
    EXPECT_EQ(testing::readFile(json), "{\"target\":\"dta\",\"changes\":[]}\n");
}

TEST(StatisticalExportCli, RefusesAFormatItsNameContradicts) {
    ScratchDirectory folder;
    auto result = testing::runCommand(
        testing::cliCommand("convert " + testing::quotedFixture("mixed-rows.sav") + " -o " +
                            testing::shellQuoted((folder / "out.sav").string()) + " --to dta"));
    // A contradiction between name and option ends with status 2, and the check below makes sure
    // that no file was left behind.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.standardError.find("The name \u201Cout.sav\u201D says SPSS (.sav), but --to "
                                        "asks for Stata (.dta)"),
              std::string::npos)
        << result.standardError;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.sav"));
}

TEST(StatisticalExportCli, RefusesToShowLabelsInsteadOfValues) {
    ScratchDirectory folder;
    auto result = testing::runCommand(
        testing::cliCommand("convert " + testing::quotedFixture("mixed-rows.sav") +
                            " --labels -o " + testing::shellQuoted((folder / "out.sav").string())));
    // Refused with the same status as the contradiction above, again before any output exists.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.standardError.find("--labels and --dates are for text formats"),
              std::string::npos)
        << result.standardError;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.sav"));
}

// SPSS's user-missing codes become Stata's and SAS's tagged missing values when asked: each
// single code a tag in the codes' order (q1's 9 is .a, q2's 99 too), its label with it; a range
// stays plain values; each is told. Only the targets with tags take the choice.
TEST(StatisticalExport, UserMissingCodesBecomeTaggedMissingValuesWhenAsked) {
    ScratchDirectory folder;
    const std::string source = testing::quotedFixture("mixed-plain.sav");
    auto result = testing::runCommand(testing::cliCommand(
        "convert " + source + " -o " + testing::shellQuoted((folder / "tagged.dta").string()) +
        " --user-missing extended"));
    ASSERT_EQ(result.status, 0) << result.standardError;
    // Looks for each message separately, so other lines may stand between them. q2 has two: its
    // single code becomes a tag, its range does not.
    for (const char* told :
         {"\u201Cq1\u201D: its user-missing values are Stata\u2019s tagged missing values: 9 "
          "\u2192 .a (1 cell)",
          "\u201Cq2\u201D: its user-missing values are Stata\u2019s tagged missing values: 99 "
          "\u2192 .a (1 cell)",
          "\u201Cq2\u201D: its user-missing values (8 thru 9) are plain values"}) {
        EXPECT_NE(result.standardError.find(told), std::string::npos) << result.standardError;
    }
    const auto tagged = DataTable::open(folder / "tagged.dta");
    const auto plain = DataTable::open(testing::fixture("mixed-plain.sav"));
    // Positions in mixed-plain.sav, which hold for the converted files too because the columns
    // keep their order.
    const std::size_t q1 = 2;
    const std::size_t q2 = 3;
    EXPECT_EQ(tagged->row(1)[q1], Cell::missing(".a")); // was 9, "No answer"
    // The label has moved from the code 9 to the tag.
    EXPECT_EQ(tagged->variables()[q1].labels.at(".a"), "No answer");
    EXPECT_EQ(tagged->row(2)[q2], Cell::missing(".a")); // was 99
    EXPECT_EQ(tagged->row(4)[q2], Cell::number(9));     // in the range 8 thru 9: a plain value
    // An ordinary answer, as a check that cells outside the missing codes are left alone.
    EXPECT_EQ(tagged->row(0)[q1], plain->row(0)[q1]);

    // A transport file takes SAS's special missing values, in capitals.
    auto transport = testing::runCommand(testing::cliCommand(
        "convert " + source + " -o " + testing::shellQuoted((folder / "tagged.xpt").string()) +
        " --user-missing extended"));
    ASSERT_EQ(transport.status, 0) << transport.standardError;
    EXPECT_NE(transport.standardError.find("\u201Cq1\u201D: its user-missing values are SAS\u2019s "
                                           "special missing values: 9 \u2192 .A (1 cell)"),
              std::string::npos)
        << transport.standardError;
    EXPECT_EQ(DataTable::open(folder / "tagged.xpt")->row(1)[q1], Cell::missing(".A"));

    // A text format has no tags to offer, so the option is refused and nothing is written.
    auto refused = testing::runCommand(testing::cliCommand(
        "convert " + source + " -o " + testing::shellQuoted((folder / "x.csv").string()) +
        " --user-missing extended"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.csv"));
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// The value labels of texts wider than 8 bytes are written as SPSS writes them (their record
// gives the variable's own width, each value as wide), so that PSPP reads them, as it reads the
// labels of a short text.
TEST(StatisticalExport, PsppReadsTheLabelsOfLongTexts) {
    // Fails instead of skipping, so a machine without PSPP cannot pass this test unnoticed.
    if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
        FAIL() << "PSPP is not installed: scripts/test installs it.";
    }
    ScratchDirectory folder;
    // Three widths: s is just past 8 bytes, t is past the 255 that one SPSS variable record can
    // describe, and u is short, for comparison.
    const std::string syntax = "DATA LIST LIST /s (A10) t (A300) u (A4).\nBEGIN DATA\n"
                               "\"alpha\" \"a long text\" \"ab\"\nEND DATA.\n"
                               "VALUE LABELS s 'alpha' 'The first' /t 'a long text' 'Long one' "
                               "/u 'ab' 'Short one'.\nSAVE OUTFILE='" +
                               (folder / "labels.sav").string() + "'.\n";
    testing::writeFile(folder / "make.sps", syntax);
    // PSPP itself writes labels.sav here, so the source labels do not depend on Lumetra's own
    // writer.
    ASSERT_EQ(
        testing::runCommand("pspp " + testing::shellQuoted((folder / "make.sps").string())).status,
        0);
    for (TableFormat format : {TableFormat::sav, TableFormat::zsav}) {
        const auto copy = folder / ("copy." + std::string(rawValue(format)));
        TableExport::write(*DataTable::open(folder / "labels.sav"), format, copy);
        // Written anew for each format, since the script names the copy it opens.
        testing::writeFile(folder / "show.sps",
                           "GET FILE='" + copy.string() + "'.\nDISPLAY DICTIONARY.\n");
        auto shown = testing::runCommand("pspp -O box=ascii " +
                                         testing::shellQuoted((folder / "show.sps").string()));
        EXPECT_EQ(shown.status, 0);
        for (const char* label : {"The first", "Long one", "Short one"}) {
            EXPECT_NE(shown.standardOutput.find(label), std::string::npos)
                << rawValue(format) << ": " << label << "\n"
                << shown.standardOutput;
        }
        // The labels could be shown and others still dropped with a warning, so PSPP's word for
        // that must be absent as well.
        EXPECT_EQ(shown.standardOutput.find("Ignoring"), std::string::npos) << shown.standardOutput;
        // Column 1 is t. Its label is found under the text as typed, without spaces filling it to
        // 300 bytes.
        EXPECT_EQ(DataTable::open(copy)->variables()[1].labels.at("a long text"), "Long one");
    }
}

} // namespace
} // namespace lumetra
