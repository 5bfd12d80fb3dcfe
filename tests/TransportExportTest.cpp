// SAS transport files: names, labels and texts fitted to the version's rules and every change
// reported, and the file read back the same by pandas and by Lumetra.
#include "LumetraCore/convert/TargetNames.h"
#include "LumetraCore/export/TableExport.h"
#include "OrvoKit/OrvoError.h"
#include "SmallTables.h"
#include "TestSupport.h"
#include "tools/SourceWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// Builds the options the exports here pass on; an empty dataset leaves the data set to be named
// from the destination file, and without cutLongTexts a version 5 export throws on a text of more
// than 200 bytes.
ExportOptions transport(int version, bool cutLongTexts = false, std::string dataset = {}) {
    ExportOptions options;
    options.target = TransportOptions{
        .version = version, .dataset = std::move(dataset), .cutLongTexts = cutLongTexts};
    return options;
}

// Each case passes its whole list of names in one call, since a name's result depends on its
// neighbours: what is already taken decides whether a suffix is needed.
TEST(TransportExport, NamesFollowEachVersionsRules) {
    // The three lists run in parallel: entry i of version5 and of version8 is what entry i of in
    // becomes.
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> version5;
        std::vector<std::string> version8;
    };
    // Uniqueness ignores case in both versions, so "Age" and "age" clash even where case is kept.
    // A suffix counts towards the limit: "satisfaction_2024" cut to 8 gives SATISFAC, which is
    // taken, so 6 characters are kept and "_2" makes 8. In version 8 the limit is 32: the
    // 33-character name cut to 32 equals its neighbour, so it keeps 30 and gains "_2".
    const Case cases[] = {
        {{"age", "AGE2"}, {"AGE", "AGE2"}, {"age", "AGE2"}},
        // Cut to 8, and the second cut made unique within the 8.
        {{"satisfaction", "satisfaction_2024"},
         {"SATISFAC", "SATISF_2"},
         {"satisfaction", "satisfaction_2024"}},
        {{"1st_visit"}, {"V1ST_VIS"}, {"v1st_visit"}},
        // SAS names are ASCII; SPSS's . $ # @ are not name characters there.
        {{"Gr\u00F6\u00DFe", "q1.a", "@flag"},
         {"GR__E", "Q1_A", "V_FLAG"},
         {"Gr__e", "q1_a", "v_flag"}},
        {{"_n_", "_ERROR_"}, {"_N__", "_ERROR__"}, {"_n__", "_ERROR__"}},
        // A name that fits once in capitals keeps its place before a cut one takes it.
        {{"averyveryverylongname_one", "averyver", "Age", "age"},
         {"AVERYV_2", "AVERYVER", "AGE", "AGE_2"},
         {"averyveryverylongname_one", "averyver", "Age", "age_2"}},
        {{"a_name_of_exactly_thirty_two_chr", "a_name_of_exactly_thirty_two_chrs"},
         {"A_NAME_O", "A_NAME_2"},
         {"a_name_of_exactly_thirty_two_chr", "a_name_of_exactly_thirty_two_c_2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(targetNames(c.in, StatisticalFormat::xpt, 5), c.version5) << c.in.front();
        EXPECT_EQ(targetNames(c.in, StatisticalFormat::xpt, 8), c.version8) << c.in.front();
    }
}

TEST(TransportExport, VersionFiveCutsLabelsAndNamesTheDataSetAndReportsIt) {
    // Both versions write to one destination in this folder, the second export replacing the
    // first.
    ScratchDirectory folder;
    // 41 bytes, the last character of two: cut before it, never inside.
    const std::string label = "How satisfied are you with our service? é";
    // One variable breaks version 5's limits on name and label; the other fits and changes in case
    // alone, so the report has to treat the two differently.
    auto table = testing::makeTable(
        folder,
        {{.name = "satisfaction", .cells = {Cell::number(4), Cell::number(5)}, .label = label},
         {.name = "id", .cells = {Cell::number(1), Cell::number(2)}, .label = "Id"}});
    // names holds both variable names joined by a space, in file order, so that one comparison
    // checks both.
    struct Case {
        int version;
        std::string label;
        std::string names;
    };
    // The version 5 label is expected to end at the question mark, byte 39: trailing spaces cannot
    // be told from the padding of a fixed-width field, so the space before the "é" does not come
    // back.
    for (const Case& c :
         {Case{5, label.substr(0, 39), "SATISFAC ID"}, Case{8, label, "satisfaction id"}}) {
        SCOPED_TRACE(c.version);
        const auto destination = folder / "wave 3.xpt";
        ConversionReport report =
            TableExport::write(*table, TableFormat::xpt, destination, {}, {}, transport(c.version));
        const std::string text = conversionReportText(report);
        auto copy = DataTable::open(destination);
        EXPECT_EQ(copy->variables()[0].label, c.label);
        EXPECT_EQ(copy->variables()[0].name + " " + copy->variables()[1].name, c.names);
        EXPECT_EQ(copy->row(1)[0], Cell::number(5));
        // With no data set name given, "wave 3.xpt" loses its extension and its space becomes an
        // underscore; version 5 also puts it in capitals, as it does variable names.
        EXPECT_EQ(copy->tableName(), c.version == 5 ? "WAVE_3" : "wave_3");
        EXPECT_NE(text.find("its data set is named “" + copy->tableName() +
                            "”, made from the file’s name"),
                  std::string::npos)
            << text;
        // A shortened name is reported by itself, with the old and the new one, while "id", which
        // becomes "ID", is just counted among the names put in capitals.
        if (c.version == 5) {
            EXPECT_NE(text.find("“satisfaction”: renamed to “SATISFAC”: SAS "
                                "transport files of version 5 keep names of at most 8 "
                                "characters"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("“satisfaction”: its label is cut to 40 bytes, as long "
                                "as a SAS transport file of version 5 keeps"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("1 name is written in capitals"), std::string::npos) << text;
        } else {
            // Version 8 keeps this name and label whole, so the report has no reason to mention
            // the variable.
            EXPECT_EQ(text.find("satisfaction"), std::string::npos) << text;
        }
    }

    // A name given that the version cannot hold is refused, and nothing is written.
    const auto refused = folder / "refused.xpt";
    // A name derived from the file is fitted to the rules, but one the user gave is not altered:
    // "survey2026" has 10 characters, over version 5's 8, so the export throws.
    try {
        TableExport::write(*table, TableFormat::xpt, refused, {}, {},
                           transport(5, false, "survey2026"));
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below cannot mistake it for the expected error.
        FAIL() << "written";
    } catch (const orvo::OrvoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write \u201Crefused.xpt\u201D: \u201Csurvey2026\u201D cannot name the "
                  "data set: SAS transport files of "
                  "version 5 keep names of at most 8 characters.");
    }
    // Nothing has written to this path before, so a file here could only come from the refused
    // export.
    EXPECT_FALSE(std::filesystem::exists(refused));
    // The same name and path succeed in version 8, which shows that the version's limit caused the
    // refusal.
    TableExport::write(*table, TableFormat::xpt, refused, {}, {},
                       transport(8, false, "survey2026"));
    EXPECT_EQ(DataTable::open(refused)->tableName(), "survey2026");
}

TEST(TransportExport, TextsLongerThanVersionFiveKeepsAreRefusedUnlessCut) {
    ScratchDirectory folder;
    // 250 bytes lie over version 5's limit of 200 and within what version 8 keeps.
    const std::string longText(250, 'x');
    auto table = testing::makeTable(
        folder,
        {{.name = "note", .cells = {Cell::text("short"), Cell::text(longText)}, .isText = true}});
    const auto destination = folder / "notes.xpt";
    // An earlier file stands at the destination, so that the test can tell a refused export that
    // leaves it alone from one that empties or replaces it.
    testing::writeFile(destination, "precious");
    try {
        TableExport::write(*table, TableFormat::xpt, destination, {}, {}, transport(5));
        FAIL() << "written";
    } catch (const orvo::OrvoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write \u201Cnotes.xpt\u201D: \u201Cnote\u201D holds texts of up to 250 "
                  "bytes, and a SAS transport file of version 5 keeps 200; cut them to fit "
                  "(--truncate) or write fewer variables.");
    }
    EXPECT_EQ(testing::readFile(destination), "precious");

    ConversionReport report =
        TableExport::write(*table, TableFormat::xpt, destination, {}, {}, transport(5, true));
    // The count is of cells changed, not of rows: "short" fits, so one of the two cells is cut.
    EXPECT_NE(conversionReportText(report).find(
                  "texts longer than 200 bytes, as long as a SAS transport file of version 5 "
                  "keeps, are cut (1 cell)"),
              std::string::npos)
        << conversionReportText(report);
    auto copy = DataTable::open(destination);
    EXPECT_EQ(copy->row(1)[0], Cell::text(std::string(200, 'x')));
    // Version 8 keeps them whole.
    TableExport::write(*table, TableFormat::xpt, destination, {}, {}, transport(8));
    EXPECT_EQ(DataTable::open(destination)->row(1)[0], Cell::text(longText));
}

// pandas reads version 5 only; what it reads is what Lumetra reads, cell for cell.
// A transport file's number formats become SPSS's and Stata's, each wide enough for its
// decimals; one neither has is said, not turned into an invalid one.
TEST(TransportExport, ItsNumberFormatsBecomeTheTargetsOwn) {
    ScratchDirectory folder; // names built by appending: GCC 12 misreads "a" + b as overlapping
    // spss and stata are the formats expected after conversion; an empty string means the target
    // has no counterpart, and the read-back format is then not compared.
    struct Case {
        const char* sas;
        const char* spss;
        const char* stata;
    };
    // Widths grow where the decimals need it: F2.2 has no room for a digit and the point before
    // its two decimals, so it becomes F4.2 and %4.2f, while F5.1 already fits and keeps its width.
    const Case cases[] = {
        {"F6.", "F6.0", "%6.0f"},
        {"F1.", "F1.0", "%1.0f"},
        {"F5.1", "F5.1", "%5.1f"},
        {"5.1", "F5.1", "%5.1f"},
        {"F2.2", "F4.2", "%4.2f"},
        {"BEST12.", "F12.2", "%12.2f"},
        {"COMMA10.2", "COMMA10.2", "%10.2fc"},
        {"DOLLAR6.2", "DOLLAR6.2", "%6.2fc"},
        {"PERCENT8.1", "PCT8.1", "%8.1f"},
        {"Z5.", "N5", "%5.0f"},
        {"E10.", "E10.3", "%10.3e"},
        {"YESNO.", "", ""},
    };
    const auto source = folder / "formats.xpt";
    {
        // The inner block ends the writer's life before the file is opened for reading.
        tools::SourceWriter file(source, tools::SourceKind::sasTransport8);
        std::vector<readstat_variable_t*> variables;
        // Case i becomes variable i, named v0, v1 and so on; the checks below rely on this shared
        // index.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            std::string name(1, 'v');
            name += std::to_string(i);
            variables.push_back(file.addVariable(name, READSTAT_TYPE_DOUBLE, 0, "", cases[i].sas));
        }
        // The variables must all be declared before begin, which is told of the one row that
        // follows.
        file.begin(1);
        file.beginRow();
        for (readstat_variable_t* variable : variables) {
            file.insertDouble(variable, 1);
        }
        file.endRow();
        file.finish();
    }
    const auto table = DataTable::open(source);
    // The pointer to member picks the column of expected formats that goes with the target, so one
    // loop body serves both.
    for (const auto& [format, target] :
         {std::pair{TableFormat::sav, &Case::spss}, std::pair{TableFormat::dta, &Case::stata}}) {
        std::string name = "formats.";
        name += rawValue(format);
        const auto written = folder / name;
        const std::string report =
            conversionReportText(TableExport::write(*table, format, written));
        const auto back = DataTable::open(written);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // YESNO. has no expected format; the check of the report after the loop covers it.
            if (*(cases[i].*target) != '\0') {
                EXPECT_EQ(back->variables()[i].format, cases[i].*target) << cases[i].sas;
            }
        }
        EXPECT_NE(report.find("its SAS format YESNO has no"), std::string::npos) << report;
    }
}

// Lumetra's reading is rebuilt as comma-separated text in the shape the Python script prints, and
// the two are compared as whole strings.
TEST(TransportExport, PandasReadsTheFileAsLumetraDoes) {
    for (const char* fixture : {"mixed-plain.sav", "dates.sav", "mixed-118.dta", "dates.dta",
                                "mixed.sas7bdat", "dictionary.sav"}) {
        SCOPED_TRACE(fixture);
        ScratchDirectory folder;
        const auto file = folder / "read.xpt";
        // Cutting is on so that no long text in a fixture stops the export. The expected text
        // comes from the written transport file, not the fixture, so changes the export makes do
        // not count as differences.
        TableExport::write(*DataTable::open(testing::fixture(fixture)), TableFormat::xpt, file, {},
                           {}, transport(5, true));
        auto ours = DataTable::open(file);
        std::string expected;
        for (const Variable& variable : ours->variables()) {
            // Comparing addresses finds the last variable, which ends the header line instead of
            // adding a comma.
            expected += variable.name + (&variable == &ours->variables().back() ? "\n" : ",");
        }
        for (std::int64_t row = 0; row < ours->rowCount(); ++row) {
            const std::vector<Cell> cells = ours->row(row);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const Cell& cell = cells[i];
                char number[32];
                // The 0.0 is a filler that keeps the optional from being read for a cell without a
                // number; the buffer is then not used.
                std::snprintf(number, sizeof number, "%.15g",
                              cell.isNumber() ? *cell.numberValue() : 0.0);
                // Cells that are neither number nor text, tagged missing values among them, are
                // expected as "nan".
                expected += cell.isNumber() ? std::string(number)
                            : cell.isText() ? cell.string()
                                            : std::string("nan");
                expected += i + 1 == cells.size() ? "\n" : ",";
            }
        }
        auto result =
            testing::runCommand(testing::shellQuoted(LUMETRA_PYTHON) + " " +
                                testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/read_back.py") +
                                " xpt " + testing::shellQuoted(file.string()));
        ASSERT_EQ(result.status, 0) << result.standardError;
        // pandas takes any eight spaces in the file's last 80 bytes for padding, and so leaves
        // out a last row with an empty text: a row fewer, then, and one that has one.
        if (result.standardOutput != expected) {
            // The output must be a prefix of the expected text, so the tolerance covers rows lost
            // at the end, not a difference further up.
            ASSERT_TRUE(expected.starts_with(result.standardOutput)) << result.standardOutput;
            const std::string rest = expected.substr(result.standardOutput.size());
            EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
            // The added comma lets an empty first cell show as well: a rest of ",5" becomes ",,5".
            EXPECT_NE(("," + rest).find(",,"), std::string::npos) << rest;
        }
    }
}

} // namespace
} // namespace lumetra
