#include "LumetraCore/append/AppendPlanText.h"
#include "LumetraCore/append/StackedTable.h"
#include "LumetraCore/export/TableExport.h"
#include "OrvoKit/OrvoError.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <simdjson.h>

namespace lumetra {
namespace {

using testing::ColumnSpec;
using testing::numberCells;
using testing::ScratchDirectory;

std::vector<Cell> texts(std::initializer_list<const char*> values) {
    std::vector<Cell> cells;
    for (const char* value : values) {
        cells.push_back(Cell::text(value));
    }
    return cells;
}

const std::vector<std::pair<double, std::string>> satisfactionLabels = {
    {1, "Bad"}, {3, "Neither"}, {5, "Good"}};

// Three waves as a survey delivers them: the second labels 3 otherwise, holds longer city names
// and lacks the income question; "clash.sav" holds its ids as texts.
struct Waves {
    ScratchDirectory folder;
    std::vector<std::filesystem::path> files;

    explicit Waves(bool reorderSecond = false) {
        testing::makeTable(
            folder,
            {{"id", numberCells({1, 2, 3})},
             {"city", texts({"Oslo", "Bergen", "Tromso"}), true},
             {"satisfaction", numberCells({4, 3, 5}), false, {}, satisfactionLabels},
             {"income", numberCells({100, 200, 99}), false, {{99, 99}}, {}, {}, "Income"}},
            "wave1.sav");
        std::vector<ColumnSpec> second = {{"id", numberCells({4, 5})},
                                          {"city", texts({"Kristiansand", "Bodo"}), true},
                                          {"satisfaction",
                                           numberCells({3, 1}),
                                           false,
                                           {},
                                           {{1, "Bad"}, {3, "Neutral"}, {5, "Good"}}}};
        if (reorderSecond) {
            std::swap(second[0], second[2]);
        }
        testing::makeTable(folder, second, "wave2.sav");
        testing::makeTable(folder,
                           {{"id", numberCells({6})},
                            {"city", texts({"Oslo"}), true},
                            {"satisfaction", numberCells({5}), false, {}, satisfactionLabels},
                            {"income", numberCells({300}), false, {{99, 99}}, {}, {}, "Income"}},
                           "wave3.sav");
        testing::makeTable(folder, {{"id", texts({"R7"}), true}, {"city", texts({"Alta"}), true}},
                           "clash.sav");
        files = {folder / "wave1.sav", folder / "wave2.sav", folder / "wave3.sav"};
    }

    AppendPlan plan(const AppendOptions& options = {}) const {
        return planAppend(readAppendSources(files), options);
    }
};

std::vector<AppendFindingKind> kindsOf(const AppendPlan& plan) {
    std::vector<AppendFindingKind> kinds;
    for (const AppendFinding& finding : plan.findings) {
        kinds.push_back(finding.kind);
    }
    return kinds;
}

std::vector<std::vector<std::string>> cellTexts(const DataTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (std::int64_t row = 0; row < table.rowCount(); ++row) {
        auto& texts = rows.emplace_back();
        for (const Cell& cell : table.row(row)) {
            texts.push_back(cellJson(cell));
        }
    }
    return rows;
}

// The plan finds exactly the three things that differ, and says what it does about each; a
// number that is a text in another file refuses the stacking by name, unless texts win.
TEST(Append, PlanFindsEachDifferenceOnce) {
    Waves waves;
    const AppendPlan plan = waves.plan();
    EXPECT_EQ(plan.refusal(), "");
    EXPECT_EQ(kindsOf(plan),
              (std::vector{AppendFindingKind::widened, AppendFindingKind::labelConflict,
                           AppendFindingKind::absent}));
    EXPECT_EQ(plan.findings[0].sentence,
              "\u201Ccity\u201D holds texts of 6 bytes in \u201Cwave1.sav\u201D and of 12 in "
              "\u201Cwave2.sav\u201D; it is widened to 12.");
    EXPECT_EQ(plan.findings[1].sentence,
              "\u201Csatisfaction\u201D labels 3 \u201CNeither\u201D in \u201Cwave1.sav\u201D and "
              "\u201CNeutral\u201D in \u201Cwave2.sav\u201D; \u201CNeither\u201D is kept.");
    EXPECT_EQ(plan.findings[2].sentence, "\u201Cincome\u201D is not in \u201Cwave2.sav\u201D; it "
                                         "is missing in that file\u2019s rows.");
    const std::vector<Variable>& variables = plan.dictionary.variables;
    ASSERT_EQ(variables.size(), 4u);
    EXPECT_EQ(variables[1].format, "A12");
    EXPECT_EQ(variables[2].labels.at("3"), "Neither");
    EXPECT_EQ(variables[3].label, "Income");
    EXPECT_EQ(variables[3].ranges.size(), 1u);
    EXPECT_FALSE(plan.origins[3].parts[1].column.has_value());

    std::vector<std::filesystem::path> withClash = waves.files;
    withClash.push_back(waves.folder / "clash.sav");
    const std::vector<AppendSource> sources = readAppendSources(withClash);
    EXPECT_EQ(planAppend(sources).refusal(),
              "Cannot append 4 files: \u201Cid\u201D is a number in \u201Cwave1.sav\u201D, "
              "\u201Cwave2.sav\u201D and \u201Cwave3.sav\u201D and a text in "
              "\u201Cclash.sav\u201D.");
    EXPECT_THROW(stackFiles(withClash, planAppend(sources), "all"), orvo::OrvoError);

    AppendOptions textsWin;
    textsWin.textWins = true;
    const AppendPlan mixed = planAppend(sources, textsWin);
    EXPECT_EQ(mixed.refusal(), "");
    EXPECT_EQ(mixed.findings.front().kind, AppendFindingKind::numbersAsTexts);
    auto stacked = stackFiles(withClash, mixed, "all");
    EXPECT_EQ(stacked->variables()[0].kind, "String");
    EXPECT_EQ(stacked->row(0)[0], Cell::text("1"));
    EXPECT_EQ(stacked->row(6)[0], Cell::text("R7"));
}

// The rows are the waves' rows one after another, whatever order a wave keeps its variables in
// (a wave in the stacked order is copied record by record, another cell by cell): a variable a
// wave lacks is missing there, and the source variable tells each row's wave.
TEST(Append, StacksRowsInOrderWhateverTheWavesLayout) {
    std::vector<std::vector<std::vector<std::string>>> results;
    for (bool reorder : {false, true}) {
        Waves waves(reorder);
        AppendOptions options;
        options.sourceVariable = "wave";
        options.sourceAsCodes = true;
        auto stacked = stackFiles(waves.files, waves.plan(options), "all.sav");
        ASSERT_EQ(stacked->rowCount(), 6);
        const std::vector<Variable>& variables = stacked->variables();
        ASSERT_EQ(variables.size(), 5u);
        EXPECT_EQ(variables[4].name, "wave");
        EXPECT_EQ(variables[4].labels.at("2"), "wave2.sav");
        EXPECT_EQ(stacked->longestTexts().at(1), 12u);
        results.push_back(cellTexts(*stacked));
    }
    EXPECT_EQ(results[0], results[1]);
    const auto& rows = results[0];
    EXPECT_EQ(rows[3], (std::vector<std::string>{
                           cellJson(Cell::number(4)), cellJson(Cell::text("Kristiansand")),
                           cellJson(Cell::number(3)), cellJson(Cell::missing(".")),
                           cellJson(Cell::number(2))}));
    EXPECT_EQ(rows[5][4], cellJson(Cell::number(3)));
}

// A Stata wave's dates count days from 1960: stacked after an SPSS wave they are SPSS's seconds
// again, the same days. Its value labels, which a Stata file keeps after its rows, are in the
// dictionary read without the rows.
TEST(Append, MovesDatesOfAnotherPackageAndReadsLabelsKeptAfterTheRows) {
    ScratchDirectory folder;
    const double day = 86400;
    const double first = 13'795'200'000; // 2019-12-08 in SPSS's seconds since 1582-10-14
    auto source =
        testing::makeTable(folder,
                           {{"visit", numberCells({first, first + day}), false, {}, {}, "DATE11"},
                            {"answer", numberCells({1, 2}), false, {}, {{1, "Yes"}, {2, "No"}}}},
                           "spss.sav");
    TableExport::write(*source, TableFormat::dta, folder / "stata.dta");
    const std::vector<std::filesystem::path> files = {folder / "spss.sav", folder / "stata.dta"};
    const std::vector<AppendSource> sources = readAppendSources(files);
    EXPECT_EQ(sources[1].dictionary.variables[1].labels.size(), 2u);
    const AppendPlan plan = planAppend(sources);
    EXPECT_TRUE(plan.origins[0].parts[1].date.has_value());
    auto stacked = stackFiles(files, plan, "both");
    ASSERT_EQ(stacked->rowCount(), 4);
    EXPECT_EQ(stacked->row(2)[0], Cell::number(first));
    EXPECT_EQ(stacked->row(3)[0], Cell::number(first + day));
    EXPECT_EQ(stacked->row(3)[1], Cell::number(2));
}

// SPSS reads "Age" and "age" as one name, Stata as two.
TEST(Append, MatchesNamesInTheTargetsCase) {
    ScratchDirectory folder;
    testing::makeTable(folder, {{"Age", numberCells({30})}}, "a.sav");
    testing::makeTable(folder, {{"age", numberCells({40})}}, "b.sav");
    const std::vector<AppendSource> sources =
        readAppendSources(std::vector{folder / "a.sav", folder / "b.sav"});
    const AppendPlan ignoringCase = planAppend(sources);
    ASSERT_EQ(ignoringCase.dictionary.variables.size(), 1u);
    EXPECT_EQ(ignoringCase.dictionary.variables[0].name, "Age");
    EXPECT_EQ(kindsOf(ignoringCase), std::vector{AppendFindingKind::nameCase});
    AppendOptions stata;
    stata.namesIgnoreCase = false;
    EXPECT_EQ(planAppend(sources, stata).dictionary.variables.size(), 2u);
}

// The faults a stacking of real waves meets: a date stacked as a text shows as its date, a later
// file's decimals widen the first file's number format, a file given twice (through a link of
// another name too) is said, and a file that is no data file is named among the others.
TEST(Append, DatesAsTextsFormatsRepeatsAndAFileThatIsNone) {
    ScratchDirectory folder;
    const double day = 13'797'216'000; // 2020-01-01 in SPSS's seconds since 1582-10-14
    testing::makeTable(folder,
                       {{"visit", numberCells({day}), false, {}, {}, "DATE11"},
                        {"amount", numberCells({12345678}), false, {}, {}, "F8.0"}},
                       "a.sav");
    testing::makeTable(
        folder,
        {{"visit", texts({"soon"}), true}, {"amount", numberCells({1.25}), false, {}, {}, "F4.2"}},
        "b.sav");
    // The same file again, through a link of another name.
    std::filesystem::create_symlink(folder / "a.sav", folder / "again.sav");
    const std::vector<std::filesystem::path> files = {folder / "a.sav", folder / "b.sav",
                                                      folder / "again.sav"};
    AppendOptions textsWin;
    textsWin.textWins = true;
    const AppendPlan plan = planAppend(readAppendSources(files), textsWin);
    EXPECT_EQ(kindsOf(plan),
              (std::vector{AppendFindingKind::repeatedFile, AppendFindingKind::numbersAsTexts}));
    EXPECT_EQ(plan.dictionary.variables[1].format, "F11.2"); // 12345678.00 and 1.25 both fit
    EXPECT_EQ(plan.findings[0].sentence,
              "\u201Ca.sav\u201D is given 2 times; its rows are stacked as often.");
    EXPECT_NE(plan.findings[1].sentence.find("its dates ISO dates"), std::string::npos);
    auto stacked = stackFiles(files, plan, "all");
    EXPECT_EQ(stacked->row(0)[0], Cell::text("2020-01-01"));
    EXPECT_EQ(stacked->row(1)[0], Cell::text("soon"));

    testing::writeFile(folder / "notes.sav", "not a data file at all, only words");
    try {
        readAppendSources(std::vector{folder / "a.sav", folder / "notes.sav"});
        ADD_FAILURE() << "read a file that is none";
    } catch (const std::exception& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Cannot read \u201Cnotes.sav\u201D"))
            << error.what();
    }
}

// What a script relies on: the exit statuses of --plan and --dry-run, a refusal that writes
// nothing, and no output written over one of the waves.
TEST(Append, CommandLineStatusesAndRefusals) {
    Waves waves;
    const auto quoted = [&](std::string_view name) {
        return testing::shellQuoted((waves.folder / name).string());
    };
    const std::string three =
        quoted("wave1.sav") + " " + quoted("wave2.sav") + " " + quoted("wave3.sav");
    const std::string existing = (waves.folder / "kept.sav").string();
    { std::ofstream(existing) << "before"; }
    struct Case {
        std::string arguments;
        int status;
        std::string inError;
    };
    const std::vector<Case> cases = {
        {"append " + quoted("wave1.sav") + " " + quoted("wave3.sav") + " --plan", 0, ""},
        {"append " + three + " --plan", 1, ""},
        {"append " + three + " " + quoted("clash.sav") + " --plan", 2, ""},
        {"append " + three + " " + quoted("clash.sav") + " -o " + quoted("kept.sav"), 1,
         "--text-wins makes their numbers texts."},
        {"append " + three + " -o " + quoted("wave2.sav"), 1,
         "it is one of the files being appended"},
        {"append " + three + " -o " + quoted("kept.sav") + " --dry-run", 0, ""},
    };
    for (const Case& each : cases) {
        auto result = testing::runCommand(testing::cliCommand(each.arguments));
        EXPECT_EQ(result.status, each.status) << each.arguments << "\n" << result.standardError;
        EXPECT_NE(result.standardError.find(each.inError), std::string::npos)
            << result.standardError;
    }
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "before");

    auto written =
        testing::runCommand(testing::cliCommand("append " + three + " -o " + quoted("all.csv") +
                                                " --source wave --report " + quoted("plan.json")));
    ASSERT_EQ(written.status, 0) << written.standardError;
    simdjson::dom::parser parser;
    const simdjson::dom::element report = parser.load((waves.folder / "plan.json").string());
    std::vector<std::string> kinds;
    for (simdjson::dom::element finding : report["findings"].get_array()) {
        kinds.emplace_back(std::string_view(finding["kind"].get_string()));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"widened", "labelConflict", "absent"}));
    EXPECT_EQ(int64_t(report["rows"]), 6);
    std::ifstream csv(waves.folder / "all.csv");
    std::string text(std::istreambuf_iterator<char>(csv), {});
    EXPECT_NE(text.find("5,Bodo,1,.,wave2.sav"), std::string::npos) << text;
}

// DuckDB's UNION ALL BY NAME over each wave's own Parquet copy holds exactly the stacked rows.
TEST(Append, EqualsDuckDbsUnionByName) {
    Waves waves;
    const std::string readers = LUMETRA_TEST_READERS_DIR;
    if (!std::filesystem::exists(readers + "/node_modules/@duckdb/node-api")) {
        FAIL() << "DuckDB's reader is not installed in " << readers;
    }
    std::string copies;
    for (const std::filesystem::path& file : waves.files) {
        const std::filesystem::path copy = waves.folder / (file.stem().string() + ".parquet");
        TableExport::write(*DataTable::open(file), TableFormat::parquet, copy);
        copies += " " + testing::shellQuoted(copy.string());
    }
    const std::filesystem::path stacked = waves.folder / "all.parquet";
    TableExport::write(*stackFiles(waves.files, waves.plan(), "all.parquet"), TableFormat::parquet,
                       stacked);
    auto result = testing::runCommand(
        "node " + testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/union_by_name.mjs") + " " +
        testing::shellQuoted(readers) + " " + testing::shellQuoted(stacked.string()) + copies);
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "columns id,city,satisfaction,income | id,city,satisfaction,income\n"
              "rows 6 | 6\nonly ours 0\nonly theirs 0\n");
}

// PSPP's own ADD FILES of the same waves (the narrower city widened first, which PSPP asks for)
// holds the same values, labels and missing values as the stacked .sav, as PSPP shows both.
TEST(Append, EqualsPsppsAddFiles) {
    Waves waves;
    if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
        FAIL() << "PSPP is not installed: scripts/test installs it.";
    }
    const auto path = [&](std::string_view name) {
        return (waves.folder / name).string();
    };
    auto written = testing::runCommand(testing::cliCommand(
        "append " + testing::shellQuoted(path("wave1.sav")) + " " +
        testing::shellQuoted(path("wave2.sav")) + " " + testing::shellQuoted(path("wave3.sav")) +
        " -o " + testing::shellQuoted(path("ours.sav"))));
    ASSERT_EQ(written.status, 0) << written.standardError;
    std::string syntax;
    for (const char* wave : {"wave1", "wave3"}) {
        syntax += "GET FILE='" + path(std::string(wave) + ".sav") +
                  "'.\nSTRING wide (A12).\nCOMPUTE wide = city.\nDELETE VARIABLES city.\n"
                  "RENAME VARIABLES (wide=city).\nADD FILES /FILE=* /KEEP=id city ALL.\n"
                  "SAVE OUTFILE='" +
                  path(std::string(wave) + "-wide.sav") + "'.\n";
    }
    syntax += "ADD FILES /FILE='" + path("wave1-wide.sav") + "' /FILE='" + path("wave2.sav") +
              "' /FILE='" + path("wave3-wide.sav") + "'.\nSAVE OUTFILE='" + path("pspp.sav") +
              "'.\n";
    for (const char* result : {"pspp.sav", "ours.sav"}) {
        syntax += "GET FILE='" + path(result) + "'.\nDISPLAY DICTIONARY.\nLIST.\n";
    }
    { std::ofstream(path("add.sps")) << syntax; }
    auto shown = testing::runCommand("pspp -O format=txt -O box=ascii " +
                                     testing::shellQuoted(path("add.sps")));
    ASSERT_EQ(shown.status, 0) << shown.standardOutput << shown.standardError;
    // The first half is PSPP's result, the second ours: each opens with its dictionary.
    const std::string& text = shown.standardOutput;
    const std::string heading = "Variables";
    const std::size_t first = text.find(heading);
    const std::size_t second = text.find(heading, first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    const auto trimmed = [](std::string part) {
        part.erase(part.find_last_not_of(" \n") + 1);
        return part;
    };
    EXPECT_EQ(trimmed(text.substr(first, second - first)), trimmed(text.substr(second))) << text;
    EXPECT_NE(text.find("Neither"), std::string::npos);
}

} // namespace
} // namespace lumetra
