/*
 * Writes tables through TableExport and checks what lands on disk: exact bytes for small tables
 * built in place, and for the fixtures a round trip through a Python script whose JSON answer is
 * compared with the table's own cells. The failure tests redirect the temporary folder, cut the
 * row spool short or take descriptors away, then check the error's sentence and what is left
 * behind. Scratch folders are declared before the override and the table that depend on them, so
 * they are destroyed after them.
 */
#include "JsonReading.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/export/TextSink.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace {

using testing::arrayOf;
using testing::objectOf;
using testing::ScratchDirectory;
using testing::stringOf;

// The UTF-8 byte order mark, expected at the start of the CSV, TSV and JSON files alike. It is
// wrapped in std::string where it is joined to a literal, since a string_view has no + for that.
constexpr std::string_view bom = "\xEF\xBB\xBF";

using testing::TemporaryDirectoryOverride;

// A default-made iterator is the end, so the two are equal when the folder has no first entry. A
// folder that does not exist throws instead of counting as empty.
bool isEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

// Reads an export with a program other than the exporter, so that a mistake shared by a writer and
// its own reader would still show. The answer is JSON for each kind. The kind goes into the
// command unquoted and must be a plain word. A failing script is recorded with its error output,
// and whatever it printed is still returned.
std::string readBack(const char* kind, const std::filesystem::path& file) {
    auto result =
        testing::runCommand(testing::shellQuoted(LUMETRA_PYTHON) + " " +
                            testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/read_back.py") + " " +
                            kind + " " + testing::shellQuoted(file.string()));
    EXPECT_EQ(result.status, 0) << result.standardError;
    return result.standardOutput;
}

// Gives the 16 hex digits of a double, highest byte first on a little-endian machine: 1.0 is
// 3ff0000000000000. Comparing bits instead of values tells -0 (8000000000000000) from 0, which ==
// calls equal, and shows the loss of even the last binary digit.
std::string bitsOf(double value) {
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    std::string hex;
    for (int i = 7; i >= 0; --i) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

class ExportReadBackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportReadBackTest, DelimitedTextReadsBackToEveryCellsText) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    ScratchDirectory folder;
    for (auto [format, kind] :
         {std::pair{TableFormat::csv, "csv"}, std::pair{TableFormat::tsv, "tsv"}}) {
        auto output = folder / (std::string("out.") + kind);
        TableExport::write(*table, format, output);
        // The elements in rows point into the parser's own memory, so it must live as long as they
        // do and must not parse again meanwhile; each format gets its own.
        simdjson::dom::parser parser;
        auto rows = arrayOf(parser.parse(readBack(kind, output)).value());
        // The extra row is the header. The checks below index by the table's row count, so a wrong
        // size ends the test here.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(table->rowCount()) + 1) << kind;
        std::size_t column = 0;
        for (auto name : arrayOf(rows.at(0).value())) {
            EXPECT_EQ(stringOf(name), table->variables()[column++].name);
        }
        for (std::int64_t i = 0; i < table->rowCount(); ++i) {
            auto expected = table->row(i);
            auto found = arrayOf(rows.at(static_cast<std::size_t>(i) + 1).value());
            ASSERT_EQ(found.size(), expected.size()) << kind << " row " << i;
            std::size_t j = 0;
            for (auto text : found) {
                ASSERT_EQ(stringOf(text), expected[j].displayText())
                    << kind << " row " << i << " column " << j;
                ++j;
            }
        }
    }
}

TEST_P(ExportReadBackTest, JsonReadsBackToEveryCellAndTheDictionary) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    ScratchDirectory folder;
    auto output = folder / "out.json";
    TableExport::write(*table, TableFormat::json, output);
    simdjson::dom::parser parser;
    auto document = objectOf(parser.parse(readBack("json", output)).value());
    std::size_t index = 0;
    for (auto variable : arrayOf(document["variables"].value())) {
        // The variable's JSON form, which leaves its layout to the dictionary's details.
        EXPECT_EQ(std::string(simdjson::minify(variable)),
                  variableJson(table->variables().at(index++)));
    }
    // at() throws if the document lists too many variables; this catches too few. The cells of a
    // row are guarded in the same way below.
    EXPECT_EQ(index, table->variables().size());
    auto rows = arrayOf(document["rows"].value());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(table->rowCount()));
    for (std::int64_t i = 0; i < table->rowCount(); ++i) {
        auto expected = table->row(i);
        std::size_t j = 0;
        for (auto cell : arrayOf(rows.at(static_cast<std::size_t>(i)).value())) {
            auto object = objectOf(cell);
            const Cell& want = expected.at(j++);
            if (want.isNumber()) {
                EXPECT_EQ(stringOf(object["bits"]), bitsOf(*want.numberValue()));
            } else {
                // The key itself is part of the check: a text cell must come back under "text" and
                // a missing one under "missing", even if both hold the same characters.
                EXPECT_EQ(stringOf(object[want.isText() ? "text" : "missing"]), want.string());
            }
        }
        EXPECT_EQ(j, expected.size());
    }
}

// Each fixture runs through both tests above. The one without rows leaves just the header or an
// empty array to read back.
INSTANTIATE_TEST_SUITE_P(Fixtures, ExportReadBackTest,
                         ::testing::Values("mixed-plain.sav", "mixed-rows.sav", "mixed-117.dta",
                                           "mixed-119.dta", "many-rows.sav", "no-rows.dta"));

TEST(Export, DelimitedTextIsExactlyAsSpecified) {
    ScratchDirectory folder;
    // The cells are picked for the quoting rules. A quote or a line break puts a field in quotes
    // in both formats, with inner quotes doubled, while a comma does so in CSV alone and a tab in
    // TSV alone. Leading spaces need no quotes. The line break inside a cell stays a bare \n
    // although rows end in \r\n. The 9 declared missing is still written as 9, and -0 keeps its
    // sign.
    auto table = testing::makeTable(
        folder,
        {{"id", {Cell::number(3), Cell::number(-0.0), Cell::number(0.5)}},
         {"name", {Cell::text("a,b"), Cell::text("say \"hi\""), Cell::text("  x")}, true},
         {"tabbed", {Cell::text("t\tt"), Cell::text(""), Cell::text("line\nbreak")}, true},
         {"code", {Cell::missing("."), Cell::number(9), Cell::number(1)}, false, {{9, 9}}}});
    TableExport::write(*table, TableFormat::csv, folder / "out.csv");
    EXPECT_EQ(testing::readFile(folder / "out.csv"), std::string(bom) +
                                                         "id,name,tabbed,code\r\n"
                                                         "3,\"a,b\",t\tt,.\r\n"
                                                         "-0,\"say \"\"hi\"\"\",,9\r\n"
                                                         "0.5,  x,\"line\nbreak\",1\r\n");
    TableExport::write(*table, TableFormat::tsv, folder / "out.tsv");
    EXPECT_EQ(testing::readFile(folder / "out.tsv"), std::string(bom) +
                                                         "id\tname\ttabbed\tcode\r\n"
                                                         "3\ta,b\t\"t\tt\"\t.\r\n"
                                                         "-0\t\"say \"\"hi\"\"\"\t\t9\r\n"
                                                         "0.5\t  x\t\"line\nbreak\"\t1\r\n");
}

TEST(Export, JsonIsExactlyAsSpecified) {
    ScratchDirectory folder;
    auto table =
        testing::makeTable(folder, {{"n", {Cell::number(2.5), Cell::missing(".")}},
                                    {"st", {Cell::text("a/\"b\""), Cell::text("\xC3\xA9")}, true}});
    TableExport::write(*table, TableFormat::json, folder / "out.json");
    std::string text = testing::readFile(folder / "out.json");
    EXPECT_EQ(
        text,
        std::string(bom) +
            R"({"variables":[{"name":"n","label":"","kind":"Float64","format":"F8.2","labels":{},"ranges":[]},)"
            R"({"name":"st","label":"","kind":"String","format":"A5","labels":{},"ranges":[]}],)"
            R"("rows":[[2.5,"a\/\"b\""],[null,"é"]]})");
}

TEST(Export, EmptyTables) {
    ScratchDirectory folder;
    DataTable nothing("nothing.sav", {}, RowSpool(orvo::temporaryDirectory()));
    TableExport::write(nothing, TableFormat::json, folder / "empty.json");
    EXPECT_EQ(testing::readFile(folder / "empty.json"),
              std::string(bom) + R"({"variables":[],"rows":[]})");
    // Without variables the header is an empty line, so its line end is still written.
    TableExport::write(nothing, TableFormat::csv, folder / "empty.csv");
    EXPECT_EQ(testing::readFile(folder / "empty.csv"), std::string(bom) + "\r\n");

    auto noRows = DataTable::open(testing::fixture("no-rows.sav"));
    TableExport::write(*noRows, TableFormat::csv, folder / "no-rows.csv");
    EXPECT_EQ(testing::readFile(folder / "no-rows.csv"), std::string(bom) + "x,y\r\n");
}

TEST(Export, OtherMissingCodesBecomeObjectsInJson) {
    auto table = DataTable::open(testing::fixture("mixed-117.dta"));
    ScratchDirectory folder;
    TableExport::write(*table, TableFormat::json, folder / "out.json");
    std::string text = testing::readFile(folder / "out.json");
    // In this fixture's first cells the plain missing value is null, while those with a letter
    // keep their code in an object, so that they can be told apart.
    EXPECT_NE(text.find(R"([{"missing":".a"},{"missing":".b"},null,-1.5,{"missing":".z"},)"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("]]}"));
}

TEST(Export, ReplacesAnExistingFileAndKeepsItsPermissions) {
    ScratchDirectory folder;
    auto destination = folder / "out.csv";
    testing::writeFile(destination, "old contents");
    // The mode is set outright because the one a new file gets depends on the process's umask.
    // With 0640 a replacement that took on default permissions, commonly 0644, would be noticed.
    ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
    auto table = DataTable::open(testing::fixture("no-rows.sav"));
    TableExport::write(*table, TableFormat::csv, destination);
    EXPECT_EQ(testing::readFile(destination), std::string(bom) + "x,y\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "a temporary file was left";
}

TEST(Export, FailedExportLeavesTheDestinationAndNoStagingBehind) {
    ScratchDirectory temporary;
    ScratchDirectory folder;
    // Set before the table is opened and before the export starts, so that working files made from
    // here on go to a folder the test can inspect. It is undone before that folder is removed.
    TemporaryDirectoryOverride override(temporary.path());
    auto destination = folder / "out.csv";
    testing::writeFile(destination, "precious");
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    // The spool loses its tail: the export fails part way through the rows.
    ASSERT_EQ(::ftruncate(table->spool().descriptor(),
                          static_cast<off_t>(table->spool().offsets()[15000])),
              0);
    // Both formats use the same broken table and destination, so the second round also relies on
    // the first having left the old contents alone.
    for (TableFormat format : {TableFormat::csv, TableFormat::json}) {
        try {
            TableExport::write(*table, format, destination);
            FAIL() << "exported a broken table";
        } catch (const orvo::OrvoError& error) {
            // STREQ compares the characters; EXPECT_EQ on two char pointers would compare
            // addresses. Where the expected sentence is a std::string, EXPECT_EQ compares
            // contents.
            EXPECT_STREQ(error.what(), "Cannot read the local row cache.");
        }
        EXPECT_EQ(testing::readFile(destination), "precious");
        EXPECT_TRUE(isEmptyFolder(temporary.path()));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

TEST(Export, SuccessLeavesNoStagingBehind) {
    ScratchDirectory temporary;
    ScratchDirectory folder;
    TemporaryDirectoryOverride override(temporary.path());
    auto table = DataTable::open(testing::fixture("mixed-plain.sav"));
    for (TableFormat format : {TableFormat::csv, TableFormat::tsv, TableFormat::json}) {
        TableExport::write(*table, format, folder / ("out." + std::string(rawValue(format))));
    }
    // The table's own spool is unlinked, so nothing at all remains by name.
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
        ADD_FAILURE() << "left behind: " << entry.path();
    }
}

TEST(Export, MissingFoldersAreReportedWithTheirCause) {
    ScratchDirectory folder;
    // The table's spool is created here, before the override below names a temporary folder that
    // does not exist, so that the second failure comes from the export and not from making the
    // table.
    DataTable nothing("nothing.sav", {}, RowSpool(orvo::temporaryDirectory()));
    try {
        TableExport::write(nothing, TableFormat::csv, folder / "gone" / "out.csv");
        FAIL() << "wrote into a missing folder";
    } catch (const orvo::OrvoError& error) {
        EXPECT_EQ(error.what(), "Cannot write \u201Cout.csv\u201D: its folder \u201C" +
                                    (folder / "gone").string() + "\u201D does not exist.");
    }
    const auto missingTemporary = folder / "no-such-temporary-folder";
    TemporaryDirectoryOverride override(missingTemporary);
    try {
        TableExport::write(nothing, TableFormat::csv, folder / "out.csv");
        FAIL() << "exported without a temporary folder";
    } catch (const orvo::SystemError& error) {
        EXPECT_EQ(error.what(), "Cannot create a working folder in the temporary folder \u201C" +
                                    missingTemporary.string() +
                                    "\u201D: No such file or directory.");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
}

TEST(Export, TextSinkRefusesAFileItCannotCreate) {
    try {
        TextSink sink("/nonexistent-lumetra-folder/export.csv");
        FAIL() << "created a file in a missing folder";
    } catch (const orvo::SystemError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot create the export\u2019s working copy: No such file or directory.");
        // The kind lets a caller tell a failure of the working copy from others without reading
        // the sentence.
        EXPECT_EQ(error.failure().kind, orvo::FailureKind::workingCopy);
    }
}

// Only the working copy's own failures are the temporary folder's: a process out of descriptors
// (which also keeps the helper from starting) is told as that, for every kind of module.
TEST(Export, RunningOutOfDescriptorsIsNoFaultOfTheTemporaryFolder) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors, which this test takes away";
#endif
    const auto table = DataTable::open(testing::fixture("mixed-plain.sav"));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Counts the process's open descriptors. The iterator's own descriptor is among them and is
    // closed after the loop, so a limit of open + 0 leaves at least one free beyond those in use
    // at this point.
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++open;
    }
    for (const TableFormat format : {TableFormat::csv, TableFormat::xlsx, TableFormat::sav}) {
        ScratchDirectory folder;
        const auto destination = folder / ("out." + std::string(rawValue(format)));
        // Each round allows one descriptor more, so the export fails at a later step each time it
        // gets further, and the sentence is checked for each of those failures.
        for (std::size_t room = 0; room < 6; ++room) {
            rlimit lowered = before;
            // Just the soft limit is lowered. The hard limit stays as it was, which lets an
            // unprivileged process raise the soft one again.
            lowered.rlim_cur = open + room;
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
            std::string failure;
            try {
                TableExport::write(*table, format, destination);
            } catch (const std::exception& error) {
                // The sentence is kept and judged after the limit is restored, because the checks
                // and the test's own reporting may need descriptors themselves. An exception that
                // left the loop here would keep the limit low for the tests that follow.
                failure = error.what();
            }
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
            if (failure.empty()) {
                break; // room enough from here on
            }
            EXPECT_EQ(failure.find("temporary folder"), std::string::npos) << failure;
            // The helper's slots lie above a limit this low: its start is refused outright.
            EXPECT_TRUE(failure.find("Too many open files") != std::string::npos ||
                        failure.starts_with("Cannot start Lumetra\u2019s helper program"))
                << failure;
            EXPECT_FALSE(std::filesystem::exists(destination)) << failure;
        }
    }
}

TEST(TableFormat, OrderRawValuesAndExactParsing) {
    std::vector<std::string> raw;
    for (TableFormat format : allTableFormats) {
        // Collects the names in the order of allTableFormats and takes each one back through the
        // parser. The comparison below then pins both order and spelling, so a new format must be
        // added to that list at its place.
        raw.emplace_back(rawValue(format));
        EXPECT_EQ(tableFormatFromRawValue(rawValue(format)), format);
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"csv", "tsv", "json", "xlsx", "parquet", "sav", "zsav",
                                             "dta", "xpt"}));
    // Near misses: other capitals, a leading space, and "xls", which is a mere beginning of
    // "xlsx". None may be accepted as a format.
    for (const char* other : {"CSV", "Csv", " csv", "xls", ""}) {
        EXPECT_EQ(tableFormatFromRawValue(other), std::nullopt) << other;
    }
}

} // namespace
} // namespace lumetra
