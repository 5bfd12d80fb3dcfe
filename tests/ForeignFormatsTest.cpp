// Older Stata releases, SPSS portable files and SAS data sets, transport files and catalogs:
// each opens with its dictionary, values, missing cells and dates, told by its first bytes.
#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::fixture;

// Every fixture holds the same table: ID, AMOUNT (12.5, missing, -0.25), NAME, ANSWER (1 Yes,
// 1 Yes, 2 No, or a tagged missing code in the last row), DAY (2024-03-15 and the two days after)
// and, where the format has date-times, STAMP (2024-03-15 13:45:30).
struct ForeignFile {
    // The name also becomes part of the test's name, with punctuation turned into underscores, so
    // two rows must not differ in punctuation alone.
    const char* name;
    const char* format;     // DAY's display format as the file keeps it
    const char* lastAnswer; // the ANSWER cell of the last row
    bool hasLabels;         // ANSWER's labels reach the table (SAS: from a catalog beside it)
    bool hasStamp;
};

// The rows record what survives in each format. In the Stata releases up to 113 there is no STAMP;
// up to 111 the last ANSWER is a plain 2, while from 113 on it is the tagged ".a", and SAS shows
// ".A". Of the SAS files, mixed.sas7bdat alone gets labels, from mixed.sas7bcat, which shares its
// name; the others show bare codes. A row added for a SAS file needs DATE9 here, because the test
// below recognises SAS by that format.
const ForeignFile foreignFiles[] = {
    {"mixed.por", "DATE11", "2", true, true},
    {"mixed-104.dta", "%d", "2", false, false},
    {"mixed-105.dta", "%d", "2", true, false},
    {"mixed-108.dta", "%d", "2", true, false},
    {"mixed-110.dta", "%d", "2", true, false},
    {"mixed-111.dta", "%d", "2", true, false},
    {"mixed-113.dta", "%d", ".a", true, false},
    {"mixed-114.dta", "%td", ".a", true, true},
    {"mixed-115.dta", "%td", ".a", true, true},
    {"mixed.sas7bdat", "DATE9", ".A", true, true},
    {"mixed-compressed.sas7bdat", "DATE9", ".A", false, true},
    {"mixed-v5.xpt", "DATE9", ".A", false, true},
    {"mixed-v8.xpt", "DATE9", ".A", false, true},
};

class ForeignFileTest : public ::testing::TestWithParam<ForeignFile> {
protected:
    // Finds the column by its variable's name, then renders one cell the way the presentation
    // asks. The result is copied into a string of its own because the presenter may return text
    // that lies in the local scratch buffer, which is gone once this returns.
    std::string shown(const DataTable& table, std::string_view variable, std::int64_t row,
                      Presentation presentation) {
        const auto& variables = table.variables();
        for (std::size_t column = 0; column < variables.size(); ++column) {
            if (variables[column].name == variable) {
                const ColumnPresenter presenter(variables[column], presentation);
                std::string scratch;
                // The cell is held in a named local so that it outlives the view made of it on the
                // next line.
                const Cell cell = table.row(row).at(column);
                return std::string(presenter.shownText(CellView::of(cell), scratch));
            }
        }
        // A misspelt name must not slip through: the empty text returned here would match a check
        // that expects "", such as NAME in the last row, but the recorded failure still fails the
        // test.
        ADD_FAILURE() << "no variable " << variable;
        return {};
    }
};

// One body serves all the formats. What differs between them comes from the parameter, so a
// difference in any other value means that a reader has changed the data.
TEST_P(ForeignFileTest, OpensWithItsValuesMissingCellsLabelsAndDates) {
    const ForeignFile& file = GetParam();
    auto table = DataTable::open(fixture(file.name));
    // This and the column count are assertions that stop the test, because the code below indexes
    // rows up to 2 and variables up to 4.
    ASSERT_EQ(table->rowCount(), 3);
    const auto& variables = table->variables();
    ASSERT_EQ(variables.size(), file.hasStamp ? 6u : 5u);
    EXPECT_EQ(variables[0].name, "ID");
    EXPECT_EQ(variables[0].label, "Respondent");
    EXPECT_EQ(variables[2].kind, "String");
    EXPECT_EQ(variables[4].format, file.format);
    EXPECT_EQ(table->fileLabel(), "Field test 2024");
    // DATE9 occurs only in the SAS rows; the portable file keeps DATE11. The string_view makes
    // this a comparison of characters, not of pointers. Only the SAS files carry a table name, so
    // the others must report an empty one.
    const bool sas = std::string_view(file.format) == "DATE9";
    EXPECT_EQ(table->tableName(), sas ? "SURVEY" : "");

    // By default neither labels nor dates are applied: ANSWER in the last row comes out as the
    // code 2, not as "No". The two flags set further down turn on labels first and dates second.
    const Presentation exact;
    // Numbers and texts.
    EXPECT_EQ(shown(*table, "AMOUNT", 0, exact), "12.5");
    EXPECT_EQ(shown(*table, "AMOUNT", 2, exact), "-0.25");
    EXPECT_EQ(shown(*table, "NAME", 0, exact), "Ada");
    EXPECT_EQ(shown(*table, "NAME", 1, exact), "He said \"hi\"");
    // An empty text shows as nothing at all, unlike a missing number, which has a "." of its own.
    EXPECT_EQ(shown(*table, "NAME", 2, exact), "");
    // Missing cells: system-missing, and tagged where the format tags.
    EXPECT_EQ(table->row(1).at(1), Cell::missing("."));
    EXPECT_EQ(shown(*table, "ANSWER", 2, exact), file.lastAnswer);
    // Labels.
    const Presentation labelled{true, false};
    // When the labels did not reach the table, asking for them falls back to the bare code instead
    // of failing or showing an empty cell.
    EXPECT_EQ(shown(*table, "ANSWER", 0, labelled), file.hasLabels ? "Yes" : "1");
    // Dates, in the format's own count.
    const Presentation dated{false, true};
    EXPECT_EQ(shown(*table, "DAY", 0, dated), "2024-03-15");
    EXPECT_EQ(shown(*table, "DAY", 2, dated), "2024-03-17");
    if (file.hasStamp) {
        EXPECT_EQ(shown(*table, "STAMP", 0, dated), "2024-03-15 13:45:30");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ForeignFileTest, ::testing::ValuesIn(foreignFiles),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative values, which a plain char can have.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The first bytes of a file, as the sniffer sees them.
std::string firstBytesOf(const std::filesystem::path& path) {
    std::string bytes = testing::readFile(path);
    // Taking the smaller size matters for short files: resizing up to sniffedByteCount would pad
    // them with zero bytes that the file does not have.
    bytes.resize(std::min(bytes.size(), sniffedByteCount));
    return bytes;
}

// Drops the spaces before each line's end but keeps the line ending itself. For example "AB  \r\nC
// " becomes "AB\r\nC": the first line splits into "AB  " and "\r\n", and the second has no ending.
std::string withoutTrailingSpaces(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The end lies one past the newline, or at the end of the text for a last line without
        // one, so the start moves forward on every pass and the loop finishes.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        // When a line holds nothing but its ending, the search returns npos and adding 1 wraps it
        // to 0, so the whole line counts as ending. The erase below relies on the same wrap to
        // empty a line of spaces only.
        std::size_t body = line.find_last_not_of("\r\n") + 1;
        std::string ending = line.substr(body);
        line.resize(body);
        line.erase(line.find_last_not_of(' ') + 1);
        result += line + ending;
        start = end;
    }
    return result;
}

TEST(SourceSniffer, TellsFormatsByTheirFirstBytes) {
    struct Case {
        std::string what;
        std::string bytes;
        SourceFormat expected;
    };
    // Byte strings with zeros in them are given a length, since building them from the literal
    // alone would stop at the first zero. In the older Stata files the first byte is the release
    // itself, 0x73 being 115 and 0x68 being 104, and the second gives the byte order. A header
    // that breaks off before its release still counts as Stata, and a portable file must be
    // recognised even after its lines have lost their trailing spaces.
    const Case cases[] = {
        {"SPSS", "$FL2", SourceFormat::spss},
        {"SPSS compressed", std::string("$FL3\x00\x01", 6), SourceFormat::spss},
        {"Stata 118", "<stata_dta><header><release>118</release>", SourceFormat::stata},
        {"Stata, release cut off", "<stata_dta><header>", SourceFormat::stata},
        {"Stata 115", std::string("\x73\x02\x01\x00", 4), SourceFormat::stata},
        {"Stata 104, big-endian", std::string("\x68\x01\x01\x00", 4), SourceFormat::stata},
        {"portable", firstBytesOf(fixture("mixed.por")), SourceFormat::spssPortable},
        {"portable, lines trimmed", withoutTrailingSpaces(firstBytesOf(fixture("mixed.por"))),
         SourceFormat::spssPortable},
        {"SAS data set", firstBytesOf(fixture("mixed.sas7bdat")), SourceFormat::sasData},
        {"SAS transport 5", firstBytesOf(fixture("mixed-v5.xpt")), SourceFormat::sasTransport},
        {"SAS transport 8", firstBytesOf(fixture("mixed-v8.xpt")), SourceFormat::sasTransport},
    };
    for (const Case& test : cases) {
        // The name "x" has no extension, so the bytes alone have to settle the format.
        EXPECT_EQ(sniffSourceFormat(test.bytes, "x"), test.expected) << test.what;
    }
}

TEST(SourceSniffer, SaysWhatAFileIsWhenItCannotBeRead) {
    // This sentence names no file; it is expected wherever the bytes match no known kind closely
    // enough to say more.
    const std::string generic =
        "Expected an SPSS (.sav, .zsav, .por), Stata (.dta) or SAS (.sas7bdat, .xpt) data file.";
    std::string portable = firstBytesOf(fixture("mixed.por"));
    // Spoils just the signature and leaves the rest of the header intact. The fixture must hold
    // that word within its sniffed bytes, or the index would be npos.
    portable[portable.find("SPSSPORT")] = 'X';
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // The messages tell apart three bad Stata releases: 102 (0x66) is too old, 106 (0x6A) was
    // never written and 121 is too new. The catalog's case passes the name x.dta too, which shows
    // that the contents decide and not the extension.
    const Case cases[] = {
        {std::string("\x66\x02\x01\x00", 4),
         "Cannot read \u201Cx.dta\u201D: it is a Stata file of release 102, older than any this "
         "program reads."},
        {std::string("\x6A\x02\x01\x00", 4),
         "Cannot read \u201Cx.dta\u201D: it is a Stata file of release 106, which is no release "
         "Stata has written."},
        {"<stata_dta><header><release>121</release>",
         "Cannot read \u201Cx.dta\u201D: it is a Stata file of release 121, newer than any this "
         "program reads."},
        {firstBytesOf(fixture("mixed.sas7bcat")),
         "Cannot read \u201Cx.dta\u201D: it is a SAS format catalog, which holds value labels but "
         "no data; open the data set (.sas7bdat) it belongs to."},
        {"$FL4", generic},
        {"", "Cannot read \u201Cx.dta\u201D: the file is empty."},
        {std::string("\x73\x03\x01\x00", 4), generic}, // no byte order Stata knows
        {portable, generic},
        {"HEADER RECORD*******", generic},
    };
    for (const Case& test : cases) {
        try {
            sniffSourceFormat(test.bytes, "x.dta");
            // Reached only when the sniffer returns normally. The failure is recorded without
            // stopping, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << test.expected;
        } catch (const orvo::OrvoError& error) {
            EXPECT_EQ(error.what(), test.expected);
        }
    }
}

TEST(ForeignFile, ATransportFileCutInsideARecordIsRefused) {
    testing::ScratchDirectory folder;
    const std::string whole = testing::readFile(fixture("mixed-v8.xpt"));
    // Taking 7 bytes off a file made of 80-byte records leaves a last record of 73 bytes, so the
    // length is no longer a multiple of 80.
    testing::writeFile(folder / "cut.xpt", whole.substr(0, whole.size() - 7));
    try {
        DataTable::open(folder / "cut.xpt");
        ADD_FAILURE() << "opened a transport file cut short";
    } catch (const orvo::OrvoError& error) {
        // Both sides are C strings, so the comparison has to be the one for text; EXPECT_EQ would
        // compare their addresses.
        EXPECT_STREQ(error.what(), "Cannot read \u201Ccut.xpt\u201D: the file is cut short (a "
                                   "transport file is made of whole 80-byte records).");
    }
}

// The steps build on each other in one folder: first no catalog, then a shared one, then one with
// the data file's name, and at last one named by the caller. Reordering them changes which catalog
// is found.
TEST(SasCatalog, LabelsComeFromTheCatalogBesideTheFileOrTheOneNamed) {
    testing::ScratchDirectory folder;
    std::filesystem::copy_file(fixture("mixed-v5.xpt"), folder / "survey.xpt");
    auto unlabelled = DataTable::open(folder / "survey.xpt");
    EXPECT_TRUE(unlabelled->variables()[3].labels.empty());
    // Comparing the whole structure also proves that a missing catalog brings no file name and no
    // warning.
    EXPECT_EQ(unlabelled->labelCatalog(), (LabelCatalog{{}, {}, {}, true}));

    std::filesystem::copy_file(fixture("mixed.sas7bcat"), folder / "formats.sas7bcat");
    auto shared = DataTable::open(folder / "survey.xpt");
    EXPECT_EQ(shared->variables()[3].labels, (ValueLabels{{"1", "Yes"}, {"2", "No"}}));
    // The sets run parallel to the variables, so index 3 is ANSWER here as well.
    EXPECT_EQ(shared->sets()[3], "YESNO");
    EXPECT_EQ(shared->labelCatalog().fileName, "formats.sas7bcat");

    // A catalog of the file's own name comes before the shared one.
    testing::writeFile(folder / "survey.sas7bcat", "not a catalog");
    // The readable formats.sas7bcat is still in the folder, yet it is not used as a fallback: the
    // catalog with the file's own name wins even when it is broken, and the data open without
    // labels.
    auto broken = DataTable::open(folder / "survey.xpt");
    EXPECT_TRUE(broken->variables()[3].labels.empty());
    EXPECT_EQ(broken->labelCatalog().warning,
              "Cannot read \u201Csurvey.sas7bcat\u201D: it is not a SAS format catalog. The data "
              "are read without its value labels.");

    // Names in capitals, as files from Windows or a mainframe come, are found as well.
    testing::ScratchDirectory capitals;
    std::filesystem::copy_file(fixture("mixed-v5.xpt"), capitals / "SURVEY.XPT");
    std::filesystem::copy_file(fixture("mixed.sas7bcat"), capitals / "FORMATS.SAS7BCAT");
    EXPECT_EQ(DataTable::open(capitals / "SURVEY.XPT")->labelCatalog().fileName,
              "FORMATS.SAS7BCAT");

    // A catalog named by the caller overrides both catalogs still lying in the folder, the broken
    // one included.
    HelperOptions named;
    named.catalog = fixture("mixed.sas7bcat");
    auto chosen = DataTable::open(folder / "survey.xpt", {}, {}, named);
    EXPECT_EQ(chosen->variables()[3].labels.size(), 2u);
    EXPECT_EQ(chosen->labelCatalog().fileName, "mixed.sas7bcat");
}

TEST(SasCatalog, ACatalogThatCannotBeReadNeverRefusesTheData) {
    testing::ScratchDirectory folder;
    // A catalog cut short after its header: the sandboxed helper fails on it.
    std::string catalog = testing::readFile(fixture("mixed.sas7bcat"));
    // The first 1200 bytes are enough for the file to be taken for a catalog, so the expected
    // warning speaks of damage and not of a wrong kind of file.
    testing::writeFile(folder / "cut.sas7bcat", catalog.substr(0, 1200));
    struct Case {
        std::filesystem::path data;
        std::filesystem::path catalog;
        std::string warningStart;
    };
    // Four ways to fail: a damaged catalog, a file of another kind, a path that does not exist,
    // and a good catalog given with data that are not SAS. Only the start of each warning is
    // compared, so an entry may leave off the rest.
    const Case cases[] = {
        {fixture("mixed-v8.xpt"), folder / "cut.sas7bcat",
         "Cannot read \u201Ccut.sas7bcat\u201D: the file ends before its data do: it is cut short "
         "or damaged. The data are read "
         "without its value labels."},
        {fixture("mixed-v8.xpt"), fixture("mixed-118.dta"),
         "Cannot read \u201Cmixed-118.dta\u201D: it is not a SAS format catalog."},
        {fixture("mixed-v8.xpt"), folder / "missing.sas7bcat",
         "Cannot open \u201Cmissing.sas7bcat\u201D: No such file or directory."},
        {fixture("mixed-plain.sav"), fixture("mixed.sas7bcat"),
         "The catalog \u201Cmixed.sas7bcat\u201D was not used: only SAS data sets take their "
         "value labels from a catalog."},
    };
    for (const Case& test : cases) {
        HelperOptions options;
        options.catalog = test.catalog;
        auto table = DataTable::open(test.data, {}, {}, options);
        // The SPSS fixture has 5 rows and the transport file 3, hence the 2 added by extension.
        EXPECT_EQ(table->rowCount(), 3 + (test.data.extension() == ".sav" ? 2 : 0));
        EXPECT_TRUE(table->labelCatalog().fileName.empty());
        EXPECT_TRUE(table->labelCatalog().warning.starts_with(test.warningStart))
            << table->labelCatalog().warning;
    }
}

TEST(ForeignFormatsCommandLine, EveryCommandReadsTheNewFormats) {
    testing::ScratchDirectory folder;
    struct Case {
        std::string arguments;
        std::string expectedOutput; // a part of standard output
    };
    // The figures follow from the shared table. AMOUNT has two values, 12.5 and -0.25, whose mean
    // is 12.25 / 2 = 6.125. One missing ANSWER in three rows is 33.3 percent. In the CSV line, the
    // two commas in a row are the empty NAME of the last row.
    const Case cases[] = {
        {"describe " + testing::quotedFixture("mixed.por"), "DAY                  Float64  DATE11"},
        {"describe " + testing::quotedFixture("mixed.sas7bdat"),
         "Value labels (from the catalog \u201Cmixed.sas7bcat\u201D)"},
        {"describe --json " + testing::quotedFixture("mixed.sas7bdat"),
         "\"labelCatalog\":\"mixed.sas7bcat\""},
        {"describe --catalog " + testing::quotedFixture("mixed.sas7bcat") + " " +
             testing::quotedFixture("mixed-v5.xpt"),
         "ANSWER (YESNO):"},
        {"stats " + testing::quotedFixture("mixed-v8.xpt") + " AMOUNT", "AMOUNT    2  6.125"},
        {"head --labels --dates iso " + testing::quotedFixture("mixed-115.dta"),
         "3   -0.25                    .a  2024-03-17  2024-03-15 13:45:30"},
        {"freq " + testing::quotedFixture("mixed.sas7bdat") + " ANSWER",
         "Missing     .A             1     33.3"},
        {"convert --labels --dates iso " + testing::quotedFixture("mixed.por") + " -o - --to csv",
         "3,-0.25,,No,2024-03-17,2024-03-15 13:45:30"},
        {"convert --to json " + testing::quotedFixture("mixed-104.dta") + " " +
             testing::quotedFixture("mixed-compressed.sas7bdat") + " --into " +
             testing::shellQuoted(folder.path().string()),
         "Exported 2 files as JSON."},
    };
    for (const Case& test : cases) {
        const auto result = testing::runCommand(testing::cliCommand(test.arguments));
        EXPECT_EQ(result.status, 0) << test.arguments << "\n" << result.standardError;
        EXPECT_NE(result.standardOutput.find(test.expectedOutput), std::string::npos)
            << test.arguments << "\n"
            << result.standardOutput;
    }
}

TEST(ForeignFormatsCommandLine, ACatalogThatCannotBeReadIsAWarning) {
    testing::ScratchDirectory folder;
    testing::writeFile(folder / "bad.sas7bcat", "nothing");
    const auto result = testing::runCommand(testing::cliCommand(
        "head --catalog " + testing::shellQuoted((folder / "bad.sas7bcat").string()) + " " +
        testing::quotedFixture("mixed-v5.xpt")));
    EXPECT_EQ(result.status, 0);
    const std::string warning =
        "Warning: Cannot read \u201Cbad.sas7bcat\u201D: it is not a SAS format catalog. The data "
        "are read without its value labels.\n";
    // For a single file, standard error must hold this warning and nothing else, which also rules
    // out saying it twice. The batch below is only searched for it, because its portable file is
    // not SAS and may bring a message of its own.
    EXPECT_EQ(result.standardError, warning);
    // A batch says it for each file it concerns.
    const auto batch = testing::runCommand(testing::cliCommand(
        "convert --to csv --catalog " + testing::shellQuoted((folder / "bad.sas7bcat").string()) +
        " " + testing::quotedFixture("mixed-v5.xpt") + " " + testing::quotedFixture("mixed.por") +
        " --into " + testing::shellQuoted(folder.path().string())));
    EXPECT_EQ(batch.status, 0);
    EXPECT_NE(batch.standardError.find(warning), std::string::npos) << batch.standardError;
}

} // namespace
} // namespace lumetra
