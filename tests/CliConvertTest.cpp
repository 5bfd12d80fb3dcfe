/*
 * Runs the command-line program's stats and convert commands as child processes and checks their
 * exit status, both output streams and the files they write. Inputs are fixtures or the sample
 * file, and outputs go to a scratch directory owned by each test. Status 0 means success, 1 a
 * failure while working on the data, and 2 a mistake in the arguments.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::quotedFixture;
using testing::runCommand;
using testing::shellQuoted;

TEST(CliStats, TableAndJson) {
    auto table = runCommand(
        cliCommand("stats " + shellQuoted(testing::sampleFile().string()) + " reading age"));
    // A failed status ends the test here and shows the program's own message, since checks on the
    // output would then mean little.
    ASSERT_EQ(table.status, 0) << table.standardError;
    EXPECT_NE(table.standardOutput.find("Median"), std::string::npos);
    EXPECT_LT(table.standardOutput.find("reading"), table.standardOutput.find("age"));

    // q1: 1, 3, 2, 3 once its user-missing 9 is left out; q2: 2 and 1 once 8.5, 99 and 9 are.
    auto json =
        runCommand(cliCommand("stats --json " + quotedFixture("mixed-plain.sav") + " q1 q2"));
    ASSERT_EQ(json.status, 0) << json.standardError;
    // The spread divides by n - 1. For q1 the mean is 9 / 4 = 2.25 and the squared deviations sum
    // to 2.75, so sd is the root of 2.75 / 3, about 0.957; the median of 1, 2, 3, 3 is 2.5.
    EXPECT_EQ(
        json.standardOutput,
        R"([{"name":"q1","n":4,"mean":2.25,"sd":0.9574271077563381,"min":1,"median":2.5,"max":3},)"
        R"({"name":"q2","n":2,"mean":1.5,"sd":0.7071067811865476,"min":1,"median":1.5,"max":2}])"
        "\n");

    // With no rows only n has a value; the rest are null, as JSON has no NaN.
    auto empty = runCommand(cliCommand("stats --json " + quotedFixture("no-rows.sav") + " x"));
    EXPECT_EQ(empty.standardOutput,
              R"([{"name":"x","n":0,"mean":null,"sd":null,"min":null,"median":null,"max":null}])"
              "\n");
}

TEST(CliStats, UnknownAndTextVariablesAreErrors) {
    auto unknown = runCommand(cliCommand("stats " + quotedFixture("mixed-plain.sav") + " nope"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.standardError,
              "There is no variable \u201Cnope\u201D in \u201Cmixed-plain.sav\u201D.\n");
    auto text = runCommand(cliCommand("stats " + quotedFixture("mixed-plain.sav") + " name"));
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.standardError,
              "\u201Cname\u201D in \u201Cmixed-plain.sav\u201D is a text variable; "
              "statistics are computed for numeric variables only.\n");
}

TEST(CliConvert, OneFileByExtensionOrByOption) {
    testing::ScratchDirectory folder;
    auto csv = runCommand(cliCommand("convert " + quotedFixture("no-rows.sav") + " -o " +
                                     shellQuoted((folder / "a.csv").string())));
    ASSERT_EQ(csv.status, 0) << csv.standardError;
    // The text starts with a UTF-8 byte order mark and ends its lines with CRLF; a table without
    // rows still gets its header line.
    EXPECT_EQ(testing::readFile(folder / "a.csv"), "\xEF\xBB\xBFx,y\r\n");
    EXPECT_EQ(csv.standardOutput + csv.standardError, "");

    // The .txt extension names no table format here, so --to has to settle it.
    auto tsv = runCommand(cliCommand("convert --to tsv " + quotedFixture("no-rows.sav") + " -o " +
                                     shellQuoted((folder / "table.txt").string())));
    ASSERT_EQ(tsv.status, 0) << tsv.standardError;
    EXPECT_EQ(testing::readFile(folder / "table.txt"), "\xEF\xBB\xBFx\ty\r\n");
}

TEST(CliConvert, ManyFilesIntoAFolder) {
    testing::ScratchDirectory folder;
    auto result = runCommand(cliCommand("convert --to json " + quotedFixture("mixed-plain.sav") +
                                        " " + quotedFixture("mixed-117.dta") + " --into " +
                                        shellQuoted(folder.path().string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    std::smatch match;
    // regex_match must cover the whole output, so extra lines fail. The group captures the path of
    // the batch folder, whose name ends in eight hexadecimal digits.
    ASSERT_TRUE(
        std::regex_match(result.standardOutput, match,
                         std::regex("Exported 2 files as JSON\\.\n(.*/Converted [0-9A-F]{8})\n")))
        << result.standardOutput;
    // The number in front is the input's place in the argument list, so the second file gets 002
    // and the extension of the new format.
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(match[1].str()) / "002-mixed-117.json"));
}

TEST(CliConvert, FailuresAndUsageErrors) {
    testing::ScratchDirectory folder;
    auto out = shellQuoted((folder / "out.csv").string());
    auto missing = runCommand(
        cliCommand("convert " + shellQuoted((folder / "none.sav").string()) + " -o " + out));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.standardError,
              "Cannot open \u201Cnone.sav\u201D: No such file or directory.\n");

    // After the first case come both destinations at once, an unknown format, two inputs for one
    // output file, and a folder destination without --to, where no file name could tell the
    // format.
    for (std::string arguments : {
             "convert " + quotedFixture("no-rows.sav"), // neither -o nor --into
             "convert " + quotedFixture("no-rows.sav") + " -o " + out + " --into " +
                 shellQuoted(folder.path().string()),
             "convert --to xls " + quotedFixture("no-rows.sav") + " -o " + out,
             "convert " + quotedFixture("no-rows.sav") + " " + quotedFixture("no-rows.dta") +
                 " -o " + out,
             "convert " + quotedFixture("no-rows.sav") + " --into " +
                 shellQuoted(folder.path().string()),
         }) {
        auto result = runCommand(cliCommand(arguments));
        EXPECT_EQ(result.status, 2) << arguments << "\n" << result.standardError;
        EXPECT_FALSE(result.standardError.empty()) << arguments;
    }
    // Neither the missing input nor the rejected arguments may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
}

} // namespace
} // namespace lumetra
