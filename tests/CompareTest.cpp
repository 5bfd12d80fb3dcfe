/*
 * These tests write small tables to files, open them again and compare them, so the differences go
 * through real storage formats. They check the counts and first examples that compareTables
 * returns, and the first test also checks the same findings as the command's text, JSON and exit
 * status. The later tests cover how rows are paired by key, when two numbers count as equal, and
 * what a conversion to another format may change.
 */
#include "LumetraCore/compare/ComparisonText.h"
#include "LumetraCore/compare/RowComparison.h"
#include "LumetraCore/export/TableExport.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <simdjson.h>

namespace lumetra {
namespace {

using testing::ColumnSpec;
using testing::ScratchDirectory;

using testing::numberCells;

// A new delivery against the last: one changed cell, one changed value label, one key added and
// one key held twice are exactly the four findings, said with the exit status 1; each file
// against itself is the same, with 0.
TEST(Compare, FindsExactlyWhatChanged) {
    ScratchDirectory folder;
    const std::vector<std::pair<double, std::string>> labels = {{1, "Yes"}, {2, "No"}};
    const std::vector<std::pair<double, std::string>> relabelled = {{1, "Yes"}, {2, "Nope"}};
    testing::makeTable(folder,
                       {{"id", numberCells({1, 2, 3, 4, 5})},
                        {"answer", numberCells({1, 2, 1, 2, 1}), false, {}, labels},
                        {"income", numberCells({100, 200, 300, 400, 500})}},
                       "last.sav");
    // Against the first file, id 3 now stands twice, id 6 is new, the income of id 2 went from 200
    // to 250, and label 2 reads differently. The second 3 shifts the later rows down by one, so
    // the rows have to be paired by id.
    testing::makeTable(folder,
                       {{"id", numberCells({1, 2, 3, 3, 4, 5, 6})},
                        {"answer", numberCells({1, 2, 1, 1, 2, 1, 2}), false, {}, relabelled},
                        {"income", numberCells({100, 250, 300, 300, 400, 500, 600})}},
                       "new.sav");
    const auto last = DataTable::open(folder / "last.sav");
    const auto delivered = DataTable::open(folder / "new.sav");
    ComparisonOptions byId;
    byId.key = {"id"};
    const TableComparison comparison = compareTables(*last, *delivered, byId);
    ASSERT_EQ(comparison.dictionary.size(), 1u);
    EXPECT_EQ(comparison.dictionary[0].aspect, "value labels");
    EXPECT_EQ(comparison.dictionary[0].text,
              "value label 2 is \u201CNo\u201D in A, \u201CNope\u201D in B");
    EXPECT_EQ(comparison.onlyInA.count, 0);
    EXPECT_EQ(comparison.onlyInB.count, 1);
    EXPECT_EQ(comparison.onlyInB.first, std::vector<std::string>{"6"});
    EXPECT_EQ(comparison.duplicateKeysA.count, 0);
    EXPECT_EQ(comparison.duplicateKeysB.count, 1);
    // Ids 1, 2, 4 and 5 are paired. Id 3 is in both files but twice in B, so its rows are left out
    // of the pairs and counted as a duplicate key, not as a row only in A.
    EXPECT_EQ(comparison.matchedRows, 4); // 3 is not guessed at
    EXPECT_EQ(comparison.differingCells(), 1);
    const VariableDifferences& income = comparison.variables.at(2);
    ASSERT_EQ(income.first.size(), 1u);
    // Row numbers count from 1 here, and the key and both values are held as display text.
    EXPECT_EQ(income.first[0], (CellDifference{2, 2, "2", "200", "250"}));

    const std::string a = testing::shellQuoted((folder / "last.sav").string());
    const std::string b = testing::shellQuoted((folder / "new.sav").string());
    // The exit status carries the result: 0 for the same, 1 for differences, 2 when the comparison
    // could not be made.
    auto differ = testing::runCommand(testing::cliCommand("compare " + a + " " + b + " --key id"));
    EXPECT_EQ(differ.status, 1) << differ.standardError;
    EXPECT_NE(differ.standardOutput.find("row 2 [2]: 200 \u2192 250"), std::string::npos)
        << differ.standardOutput;
    for (const std::string& file : {a, b}) {
        auto same = testing::runCommand(testing::cliCommand("compare " + file + " " + file));
        EXPECT_EQ(same.status, 0) << same.standardOutput;
        EXPECT_NE(same.standardOutput.find("They hold the same"), std::string::npos);
    }
    auto trouble =
        testing::runCommand(testing::cliCommand("compare " + a + " " + b + " --key nothing"));
    EXPECT_EQ(trouble.status, 2);
    EXPECT_NE(trouble.standardError.find("The key variable \u201Cnothing\u201D is not in"),
              std::string::npos)
        << trouble.standardError;

    // --json says the same findings.
    auto json =
        testing::runCommand(testing::cliCommand("compare --json " + a + " " + b + " --key id"));
    ASSERT_EQ(json.status, 1);
    // The parser owns the memory the document points into, so it must outlive the document and
    // must not parse again while that is in use.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    ASSERT_EQ(parser.parse(json.standardOutput).get(document), simdjson::SUCCESS)
        << json.standardOutput;
    EXPECT_FALSE(document["same"].get_bool().value());
    EXPECT_EQ(document["dictionary"].get_array().size(), comparison.dictionary.size());
    EXPECT_EQ(document["rows"]["onlyInB"]["count"].get_int64().value(), 1);
    EXPECT_EQ(document["rows"]["duplicateKeysB"]["count"].get_int64().value(), 1);
    EXPECT_EQ(document["variables"].at(2)["differing"].get_int64().value(), 1);
    EXPECT_EQ(std::string(document["variables"].at(2)["first"].at(0)["b"].get_string().value()),
              "250");
}

// Keys that cannot match are trouble, said in a sentence; a missing key identifies no row; a
// name in other letters' case is the same variable.
TEST(Compare, KeysThatCannotMatchAreSaidAndMissingKeysAreCounted) {
    ScratchDirectory folder;
    testing::makeTable(folder, {{"id", numberCells({1, 2, 3})}, {"x", numberCells({5, 6, 7})}},
                       "a.sav");
    testing::makeTable(folder,
                       {{"ID", {Cell::text("1"), Cell::text("2"), Cell::text("3")}, true},
                        {"x", numberCells({5, 6, 7})}},
                       "text.sav");
    testing::makeTable(folder,
                       {{"ID", {Cell::number(1), Cell::missing("."), Cell::number(3)}},
                        {"x", numberCells({5, 6, 7})}},
                       "gaps.sav");
    const auto a = DataTable::open(folder / "a.sav");
    ComparisonOptions byId;
    byId.key = {"id"};
    try {
        // The key is given as "id" while this file has "ID". The error is about the types and not
        // about an absent variable, so the name was found in spite of its case.
        compareTables(*a, *DataTable::open(folder / "text.sav"), byId);
        ADD_FAILURE() << "a number key matched a text key";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what())
                      .find("is a number in \u201Ca.sav\u201D and a text in "
                            "\u201Ctext.sav\u201D"),
                  std::string::npos)
            << error.what();
    }
    // B holds the keys 1, missing and 3. So 1 and 3 are paired, 2 is only in A, and the missing
    // key is counted apart from the duplicates.
    const TableComparison gaps = compareTables(*a, *DataTable::open(folder / "gaps.sav"), byId);
    EXPECT_EQ(gaps.missingKeysB.count, 1);
    EXPECT_EQ(gaps.duplicateKeysB.count, 0);
    EXPECT_EQ(gaps.matchedRows, 2);
    EXPECT_EQ(gaps.onlyInA.count, 1);
    ASSERT_EQ(gaps.dictionary.size(), 1u); // "id" and "ID" are one variable, named so
    EXPECT_EQ(gaps.dictionary[0].aspect, "name");
    EXPECT_FALSE(gaps.same());
}

// Numbers within a tolerance are equal; a 4-byte float equals the double it widens to.
TEST(Compare, TolerancesAndFloatsMakeNumbersEqual) {
    ScratchDirectory folder;
    testing::makeTable(folder, {{"x", numberCells({1.0, 2.0, 1e6})}}, "a.sav");
    testing::makeTable(folder, {{"x", numberCells({1.0 + 1e-12, 2.0, 1e6 + 1})}}, "b.sav");
    const auto a = DataTable::open(folder / "a.sav");
    const auto b = DataTable::open(folder / "b.sav");
    struct Case {
        double tolerance;
        double relative;
        std::int64_t differing;
    };
    // The pairs differ by about 1e-12, 0 and 1. With no tolerance two cells differ; 1e-9 absorbs
    // the first. A relative 1e-5 allows about 10 at a million, which absorbs the last. An absolute
    // tolerance of exactly 1 does so too, so the limit itself counts as equal.
    for (const Case& c : {Case{0, 0, 2}, Case{1e-9, 0, 1}, Case{1e-9, 1e-5, 0}, Case{1, 0, 0}}) {
        ComparisonOptions options;
        options.tolerance = c.tolerance;
        options.relativeTolerance = c.relative;
        EXPECT_EQ(compareTables(*a, *b, options).differingCells(), c.differing)
            << c.tolerance << " " << c.relative;
    }

    // floats.dta holds 5.1 as a float ("single") and the double it widens to ("precise").
    const auto floats = DataTable::open(testing::fixture("floats.dta"));
    std::vector<Cell> widened;
    for (std::int64_t row = 0; row < floats->rowCount(); ++row) {
        widened.push_back(floats->row(row).at(1));
    }
    // The doubles from the second column are saved under the name of the float column, so the
    // comparison pairs a float with a double. "precise" has no partner in this file, which leaves
    // one variable compared.
    testing::makeTable(folder, {{"single", widened}}, "widened.sav");
    const auto copy = DataTable::open(folder / "widened.sav");
    const TableComparison comparison = compareTables(*floats, *copy);
    ASSERT_EQ(comparison.variables.size(), 1u);
    EXPECT_TRUE(comparison.variables[0].asFloat32);
    EXPECT_EQ(comparison.variables[0].differing, 0);
    EXPECT_NE(comparisonText(comparison).find("stored as 4-byte floats"), std::string::npos);
}

// A .sav against its own .dta copy: the dictionary differs in what the conversion's report said
// Stata cannot hold, and in nothing else; no cell differs.
TEST(Compare, AFileAgainstItsConvertedCopyFindsOnlyWhatTheConversionReported) {
    ScratchDirectory folder;
    const auto source = DataTable::open(testing::fixture("dictionary.sav"));
    TableExport::write(*source, TableFormat::dta, folder / "copy.dta");
    const auto copy = DataTable::open(folder / "copy.dta");
    const TableComparison comparison = compareTables(*source, *copy);
    // This is the list of aspects allowed to differ, not of those that must: the loop fails on an
    // aspect outside it but does not notice one that never turns up.
    const std::set<std::string> reported = {"measure",      "width",      "alignment",
                                            "weight",       "attributes", "file attributes",
                                            "response sets"};
    for (const DictionaryDifference& difference : comparison.dictionary) {
        EXPECT_TRUE(reported.contains(difference.aspect))
            << difference.variable << ": " << difference.text;
    }
    EXPECT_TRUE(comparison.notCompared.empty());
    EXPECT_EQ(comparison.differingCells(), 0);
    EXPECT_EQ(comparison.matchedRows, source->rowCount());
    // Dates count from other epochs in other units in the two packages: as dates, they agree.
    const auto dates = DataTable::open(testing::fixture("dates.sav"));
    TableExport::write(*dates, TableFormat::dta, folder / "dates.dta");
    // SPSS counts seconds from October 1582 and Stata counts days from 1960, so 1 January 1960 is
    // 11903760000 in one and 0 in the other. Compared as plain numbers, equal dates would differ.
    const TableComparison asDates = compareTables(*dates, *DataTable::open(folder / "dates.dta"));
    EXPECT_EQ(asDates.differingCells(), 0) << comparisonText(asDates);
    // Without this check, the zero above could also come from a comparison in which no date was
    // converted.
    EXPECT_TRUE(std::any_of(asDates.variables.begin(), asDates.variables.end(),
                            [](const VariableDifferences& v) { return v.datesConverted; }));
    ComparisonOptions lenient;
    lenient.ignoreLayout = true;
    // The loop runs over a member of the returned temporary. Binding to the member directly keeps
    // the whole result alive until the loop ends; going through a function that returns a
    // reference would not be sure to do so.
    for (const DictionaryDifference& difference :
         compareTables(*source, *copy, lenient).dictionary) {
        EXPECT_NE(difference.aspect, "measure");
    }
}

} // namespace
} // namespace lumetra
