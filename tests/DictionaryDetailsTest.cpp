// The dictionary beyond the values: read from an SPSS file, kept or reported by conversions,
// weighting the statistics, and malformed records skipped with a warning.
#include "LumetraCore/model/DictionaryDetails.h"

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/helper/ReportMessages.h"
#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/table/ResponseSetTable.h"
#include "TestSupport.h"
#include "helper/SavExtensionRecords.h"
#include "tools/DictionaryFixture.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::fixture;
using testing::ScratchDirectory;

// Opens a small survey file and follows its dictionary through reading, JSON, export, weighted
// statistics and response-set tables, then through damaged and hand-written records. Most tests
// share the fixture dictionary.sav, so a change to its rows or weights shifts the figures in
// several of them. Exports and damaged copies go to a scratch folder and are reopened with
// DataTable::open, so writing and reading are checked together. columnOf turns names into
// positions; for an unknown name it records a failure but still returns 0, so the test runs on
// with the first column.
std::size_t columnOf(const DataTable& table, std::string_view name) {
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        if (table.variables()[i].name == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no variable " << name;
    return 0;
}

TEST(DictionaryDetails, EveryPartOfTheSurveysDictionaryIsRead) {
    auto table = DataTable::open(fixture("dictionary.sav"));
    const auto& variables = table->variables();
    EXPECT_EQ(variables[columnOf(*table, "region")].layout,
              (VariableLayout{Measure::nominal, Alignment::left, 10}));
    EXPECT_EQ(variables[columnOf(*table, "satisfaction")].layout,
              (VariableLayout{Measure::ordinal, Alignment::center, 12}));
    EXPECT_EQ(variables[columnOf(*table, "income")].layout,
              (VariableLayout{Measure::scale, Alignment::right, 10}));
    EXPECT_EQ(table->documents(),
              (std::vector<std::string>{"Wave 3 of the Lumetra field test.",
                                        "Weights make the sample match the census of 2021."}));
    // This has to stop the test when there is no weight, because the next line uses the value as
    // an index into the variables.
    ASSERT_TRUE(table->fileWeight());
    EXPECT_EQ(variables[*table->fileWeight()].name, "wt");
    EXPECT_EQ(table->fileAttributes(),
              (Attributes{{"Project", {"Lumetra field test"}}, {"Waves", {"1", "2", "3"}}}));
    EXPECT_EQ(variables[columnOf(*table, "income")].attributes,
              (Attributes{{"Source", {"Q12"}}, {"Unit", {"EUR"}}}));
    // SPSS's own role attribute is kept, and shown by nobody.
    EXPECT_EQ(variables[columnOf(*table, "region")].attributes,
              (Attributes{{"$@Role", {"0"}}, {"Codes", {"ISO 3166"}}}));
    ASSERT_EQ(table->responseSets().size(), 2u);
    EXPECT_EQ(table->responseSets()[0], (ResponseSet{"$brands",
                                                     "Brands known",
                                                     ResponseSet::Kind::categories,
                                                     "",
                                                     ResponseSet::AnswerLabels::variableLabels,
                                                     {"brand1", "brand2", "brand3"}}));
    EXPECT_EQ(table->responseSets()[1], (ResponseSet{"$owns",
                                                     "Things owned at home",
                                                     ResponseSet::Kind::dichotomies,
                                                     "1",
                                                     ResponseSet::AnswerLabels::variableLabels,
                                                     {"own_tv", "own_car"}}));
    EXPECT_TRUE(table->dictionaryWarnings().empty());

    // The details' JSON form carries all of it, and a payload out of shape is refused.
    TableDictionary copy;
    // The copy gets the variables with layout and attributes blanked, so the comparison below
    // proves that the JSON brought those back. Variables already have to be in the copy, since the
    // other fields compared, such as the names, are taken from here and not from the JSON.
    copy.variables = variables;
    for (Variable& variable : copy.variables) {
        variable.layout = {};
        variable.attributes = {};
    }
    applyDictionaryDetailsJson(dictionaryDetailsJson(table->wholeDictionary()), copy);
    EXPECT_EQ(copy.variables, variables);
    EXPECT_EQ(copy.responseSets, table->responseSets());
    // The dictionary holds the weight as a variable's name, whereas fileWeight gives its position
    // in the table.
    EXPECT_EQ(copy.weightVariable, "wt");
    // One payload has a variable entry with no members, the other a number where the weight's name
    // belongs. Both are well-formed JSON, so it is the check of their shape that must throw.
    EXPECT_THROW(applyDictionaryDetailsJson(R"({"variables":[{}]})", copy), JsonDecodingError);
    EXPECT_THROW(applyDictionaryDetailsJson(R"({"weight":3})", copy), JsonDecodingError);
}

// What of the dictionary survives each target, and what the report says of the rest.
struct Survival {
    TableFormat format;
    bool layouts;
    bool weight;
    // One flag covers file attributes, variable attributes and response sets together. Where it is
    // true the report must also be empty, so such a target may not lose anything that gets
    // reported.
    bool attributesAndSets;
    std::vector<std::string> reported; // a phrase of each change the report must hold
};

class DictionaryRoundTrip : public ::testing::TestWithParam<Survival> {};

TEST_P(DictionaryRoundTrip, KeepsWhatTheTargetHoldsAndReportsTheRest) {
    const Survival& expected = GetParam();
    auto source = DataTable::open(fixture("dictionary.sav"));
    ScratchDirectory folder;
    // The format's raw value serves as the file extension, as in "copy.sav", and the copy is then
    // opened by its path alone.
    const auto path = folder / ("copy." + std::string(rawValue(expected.format)));
    const std::string report =
        conversionReportText(TableExport::write(*source, expected.format, path));
    auto copy = DataTable::open(path);

    // Positions are looked up in each table on its own, so the test does not depend on the copy
    // keeping the source's column order.
    const std::size_t satisfaction = columnOf(*copy, "satisfaction");
    EXPECT_EQ(copy->variables()[satisfaction].layout.measure,
              expected.layouts ? Measure::ordinal : Measure::unknown);
    if (expected.layouts) {
        EXPECT_EQ(copy->variables()[satisfaction].layout,
                  source->variables()[columnOf(*source, "satisfaction")].layout);
    }
    EXPECT_EQ(copy->documents(), source->documents()); // SPSS documents, Stata notes
    EXPECT_EQ(copy->fileWeight().has_value(), expected.weight);
    if (expected.attributesAndSets) {
        EXPECT_EQ(copy->fileAttributes(), source->fileAttributes());
        EXPECT_EQ(copy->variables()[columnOf(*copy, "income")].attributes,
                  source->variables()[columnOf(*source, "income")].attributes);
        EXPECT_EQ(copy->responseSets(), source->responseSets());
        EXPECT_EQ(report, "");
    } else {
        EXPECT_TRUE(copy->fileAttributes().empty());
        EXPECT_TRUE(copy->responseSets().empty());
    }
    // Phrases are searched for within the report, so it may say more than is listed, but a changed
    // wording or quotation mark fails here.
    for (const std::string& phrase : expected.reported) {
        EXPECT_NE(report.find(phrase), std::string::npos) << phrase << " in\n" << report;
    }
    // Nothing of the values changed.
    for (std::int64_t row = 0; row < source->rowCount(); ++row) {
        EXPECT_EQ(copy->row(row).at(columnOf(*copy, "wt")),
                  source->row(row).at(columnOf(*source, "wt")));
    }
}

// Both SPSS formats list no phrases because their report has to be empty. For Stata the weight's
// values are still written as an ordinary column, which is why the comparison of wt over the rows
// holds for all three targets.
INSTANTIATE_TEST_SUITE_P(
    Targets, DictionaryRoundTrip,
    ::testing::Values(
        Survival{TableFormat::sav, true, true, true, {}},
        Survival{TableFormat::zsav, true, true, true, {}},
        Survival{TableFormat::dta,
                 false,
                 false,
                 false,
                 {"column widths and alignments of 11 variables are not written: Stata keeps none",
                  "its weight variable \u201Cwt\u201D is written as a plain variable",
                  "its attributes \u201CProject\u201D, \u201CWaves\u201D are not written",
                  "\u201Cincome\u201D: its attributes \u201CSource\u201D, \u201CUnit\u201D are "
                  "not written",
                  "multiple-response sets \u201C$brands\u201D, \u201C$owns\u201D are not "
                  "written"}}));

TEST(DictionaryRoundTrip, ASetOfVariablesNotWrittenIsLeftOutAndSaidSo) {
    auto source = DataTable::open(fixture("dictionary.sav"));
    ScratchDirectory folder;
    const auto path = folder / "part.sav";
    ExportOptions options;
    options.view = View::of(*source);
    // The view keeps one of the three brand variables and both of the owned things. A set is
    // written whole or not at all: $brands is dropped although brand1 is there, and $owns stays.
    // The weight goes too, as wt is not among the chosen columns.
    options.view->columns = columnsNamed(*source, {"brand1", "own_tv", "own_car"});
    const std::string report =
        conversionReportText(TableExport::write(*source, TableFormat::sav, path, {}, {}, options));
    EXPECT_NE(report.find("its multiple-response set \u201C$brands\u201D is not written: "
                          "\u201Cbrand2\u201D, \u201Cbrand3\u201D are not written"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("its weight variable \u201Cwt\u201D is not written"), std::string::npos);
    auto copy = DataTable::open(path);
    ASSERT_EQ(copy->responseSets().size(), 1u);
    EXPECT_EQ(copy->responseSets()[0].name, "$owns");
}

TEST(WeightedStatistics, FollowSpssFrequencyWeightsAndLeaveOutUnusableWeights) {
    // Rows 4, 5 and 6 weigh 0, nothing and -1; the others 1, 2, 0.5, 3, 1, 1, 2, 1 and 1.5.
    // Worked by hand, and equal to PSPP's FREQUENCIES and DESCRIPTIVES under WEIGHT BY wt.
    auto table = DataTable::open(fixture("dictionary.sav"));
    const std::size_t region = columnOf(*table, "region");
    const std::size_t income = columnOf(*table, "income");
    const std::size_t columns[] = {region, income};
    const auto statistics = table->statistics(columns, {}, nullptr, table->fileWeight());

    // n counts rows and weightedN adds up their weights: 9 of the 12 rows have a usable weight,
    // and 1 + 2 + 0.5 + 3 + 1 + 1 + 2 + 1 + 1.5 = 13. A zero, absent or negative weight takes the
    // row out of both and adds it to rowsWithoutWeight. The mean divides by 13, not by 9.
    const Summary& incomeSummary = statistics[1].summary;
    EXPECT_EQ(incomeSummary.n, 9);
    EXPECT_EQ(incomeSummary.weightedN, 13.0);
    EXPECT_EQ(incomeSummary.rowsWithoutWeight, 3);
    EXPECT_NEAR(*incomeSummary.mean, 31141.0 / 13, 1e-9);
    EXPECT_NEAR(*incomeSummary.sd, 1145.12127199, 1e-6);
    EXPECT_EQ(incomeSummary.median, 2500.5);
    EXPECT_EQ(incomeSummary.min, 800);
    // North weighs 6.5 of 13, past the median's target (13 - 1) / 2 = 6 and no whole step
    // short of it: North, as PSPP says.
    EXPECT_EQ(statistics[0].summary.median, 1);

    const Frequencies& regions = statistics[0].frequencies;
    EXPECT_EQ(regions.weightedTotal, 13.0);
    EXPECT_EQ(regions.rowsWithoutWeight, 3);
    ASSERT_EQ(regions.rows.size(), 3u);
    // Percentages come from the weights, not the rows: the first region has 4 rows weighing 6.5,
    // and 6.5 of 13 is 50 percent, where 4 of 9 rows would be about 44. The last region weighs
    // 2.5, about 19.2 percent, and brings the running total to 100.
    EXPECT_EQ(regions.rows[0].weightedCount, 6.5);
    EXPECT_EQ(regions.rows[0].count, 4);
    EXPECT_DOUBLE_EQ(regions.rows[0].percent, 50);
    EXPECT_DOUBLE_EQ(*regions.rows[2].validPercent, 2.5 * 100 / 13);
    EXPECT_DOUBLE_EQ(*regions.rows[2].cumulativePercent, 100);

    // A value held only by rows without a usable weight is listed with nothing counted, as PSPP
    // lists satisfaction's "Very unhappy" (row 5, whose weight is missing).
    const std::size_t satisfaction[] = {columnOf(*table, "satisfaction")};
    const Frequencies answers =
        table->statistics(satisfaction, {}, nullptr, table->fileWeight())[0].frequencies;
    // The value 1 keeps its place in the list with a count of 0, so code that uses these rows must
    // expect entries with nothing counted.
    ASSERT_EQ(answers.rows.size(), 6u);
    EXPECT_EQ(answers.rows[0].value, Cell::number(1));
    EXPECT_EQ(answers.rows[0].count, 0);
    EXPECT_EQ(answers.rows[0].weightedCount, 0.0);
    EXPECT_EQ(answers.rows[0].percent, 0.0);
    EXPECT_EQ(answers.weightedTotal, 13.0);

    // Unweighted, the same pass gives the plain figures.
    const auto plain = table->statistics(columns, {}, nullptr, std::nullopt);
    // Without a weight the weighted figures are empty optionals rather than copies of the plain
    // ones, and n returns to 12 because no row is left out for its weight.
    EXPECT_FALSE(plain[1].summary.weightedN);
    EXPECT_EQ(plain[1].summary.n, 12);
    EXPECT_FALSE(plain[0].frequencies.weightedTotal);
}

// An answer has two shares: Acme's 7 are a third of the 21 responses but about 64 percent of the
// 11 cases, so the second share can add up to more than 100. The set is found as "$BRANDS" though
// the file spells it in small letters, so the lookup ignores case.
TEST(ResponseSets, CountAnswersOncePerRowWithAndWithoutWeights) {
    auto table = DataTable::open(fixture("dictionary.sav"));
    const ResponseSet& brands = *responseSetNamed(*table, "$BRANDS");
    const ResponseSetTable plain = responseSetTable(*table, brands);
    EXPECT_EQ(plain.cases, 11); // row 8 gives no brand
    EXPECT_EQ(plain.answeringRows, 11);
    EXPECT_EQ(plain.responses, 21);
    ASSERT_EQ(plain.answers.size(), 4u);
    EXPECT_EQ(plain.answers[0], (ResponseCount{"1", "Acme", 7, 100.0 * 7 / 21, 100.0 * 7 / 11}));
    EXPECT_EQ(plain.answers[3].label, "Dyna");

    const ResponseSetTable weighted = responseSetTable(*table, *responseSetNamed(*table, "$owns"),
                                                       {}, nullptr, table->fileWeight());
    // With weights, cases is a sum of weights while answeringRows still counts rows. Of 9 usable
    // rows weighing 13, one row of weight 1 owns neither thing, which leaves 8 rows and 12 cases.
    // The counts 9 and 8.5 exceed 12 together because a row can own both. In this kind of set the
    // answer is the variable's name, not a value as in $brands.
    EXPECT_EQ(weighted.rowsWithoutWeight, 3);
    EXPECT_EQ(weighted.cases, 12);
    EXPECT_EQ(weighted.answeringRows, 8);
    ASSERT_EQ(weighted.answers.size(), 2u);
    EXPECT_EQ(weighted.answers[0].answer, "own_tv");
    EXPECT_EQ(weighted.answers[0].label, "Television");
    EXPECT_EQ(weighted.answers[0].count, 9);
    EXPECT_EQ(weighted.answers[1].count, 8.5);
}

// A record out of shape is skipped with a warning; the file still opens, with the rest.
struct MalformedRecord {
    // record names the part of the dictionary to damage, and payload is the text put there. The
    // three counts are each 2 where their own record is left alone, so a lower number shows what
    // the damage cost and the 2s show that it did not spread.
    const char* record;
    const char* payload;
    std::size_t sets;       // that survive
    std::size_t attributed; // variables that keep attributes
    std::size_t fileAttributes;
};

class MalformedRecords : public ::testing::TestWithParam<MalformedRecord> {};

TEST_P(MalformedRecords, AreLeftOutWithAWarning) {
    const MalformedRecord& record = GetParam();
    ScratchDirectory folder;
    const auto path = folder / "survey.sav";
    tools::writeDictionaryFixture(path, record.record, record.payload);
    auto table = DataTable::open(path);
    EXPECT_EQ(table->rowCount(), 12);
    EXPECT_EQ(table->responseSets().size(), record.sets);
    EXPECT_EQ(table->fileAttributes().size(), record.fileAttributes);
    std::size_t attributed = 0;
    for (const Variable& variable : table->variables()) {
        // Counts variables that have at least one attribute, not the attributes themselves.
        attributed += variable.attributes.empty() ? 0 : 1;
    }
    EXPECT_EQ(attributed, record.attributed);
    // The ASSERT is needed because front() on an empty vector is undefined. Only the first warning
    // is looked at, so a payload with two faults may add more.
    ASSERT_FALSE(table->dictionaryWarnings().empty());
    EXPECT_NE(table->dictionaryWarnings().front().find("left out"), std::string::npos);
}

// The number before a label is its length, so 99 runs past the end of the record while "2 OK"
// fits. A set that names an unknown variable is dropped whole, even though brand1 exists. In the
// variable attributes a slash starts the next variable, so income is complete before region breaks
// off, and one of the two keeps its attributes.
INSTANTIATE_TEST_SUITE_P(
    Payloads, MalformedRecords,
    ::testing::Values(
        // A set without "=", then a good one: the good one stays.
        MalformedRecord{"mrsets", "$broken C 3 abc brand1\n$ok=C 2 OK brand1 brand2\n", 1, 2, 2},
        // A label longer than the record, and a type letter no writer uses.
        MalformedRecord{"mrsets", "$a=C 99 short brand1\n$b=X 1 b brand1\n", 0, 2, 2},
        // A set naming a variable the file does not have.
        MalformedRecord{"mrsets", "$gone=C 4 Gone nosuch brand1\n", 0, 2, 2},
        // A value without its closing quote and line feed.
        MalformedRecord{"file attributes", "Project('unfinished", 2, 2, 0},
        // The second variable's attributes are cut: the first keeps its own.
        MalformedRecord{"variable attributes", "income:Source('Q12'\n)/region:Codes(", 2, 1, 2}));

// Labels and counted values carry their length in front, which lets them hold spaces: "10 my
// mcgroup" takes ten characters, and the variable names follow. In $d, "2 55" is the counted value
// and "0" an empty label, hence the two spaces. The number after E selects the answer labels: 11
// takes those of the counted values, 1 those of the variables. A line feed ends each set, and a
// counted value may be text, as "no" in $f.
TEST(ResponseSetRecords, ReadEveryKindOfSet) {
    std::vector<std::string> warnings;
    const auto sets = helper::parseResponseSets("$c=C 10 my mcgroup a b c\n$d=D2 55 0  g e f "
                                                "d\n$e=E 11 1 1 5 Label x y\n$f=E 1 2 no 0  z\n",
                                                warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].label, "my mcgroup");
    EXPECT_EQ(sets[0].variables, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(sets[1].countedValue, "55");
    EXPECT_EQ(sets[1].variables, (std::vector<std::string>{"g", "e", "f", "d"}));
    EXPECT_EQ(sets[2].answerLabels, ResponseSet::AnswerLabels::countedValueLabels);
    EXPECT_EQ(sets[2].countedValue, "1");
    EXPECT_EQ(sets[3].countedValue, "no");
    EXPECT_EQ(sets[3].answerLabels, ResponseSet::AnswerLabels::variableLabels);
}

} // namespace
} // namespace lumetra
