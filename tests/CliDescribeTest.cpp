/*
 * Runs the describe command as a child process and checks its readable listing, its JSON and its
 * failures, then follows one file's dictionary into stats and freq. Most checks look for telling
 * fragments of the listing, while JSON and error sentences are compared whole where their exact
 * form matters. Failures in reading give status 1 and mistakes in the arguments give 2, with the
 * explanation on standard error.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::runCommand;
using testing::shellQuoted;

TEST(CliDescribe, PrintsTheSamplesDictionary) {
    // The path goes through shellQuoted because the command is run as a shell line, where spaces
    // or special characters would otherwise split or change it.
    auto result = runCommand(cliCommand("describe " + shellQuoted(testing::sampleFile().string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    // The heading shows the file's name without its folder, then the row and variable counts.
    EXPECT_NE(result.standardOutput.find("Field survey.sav: 1500 rows, 12 variables"),
              std::string::npos);
    EXPECT_NE(result.standardOutput.find("reading"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("Prefer not to say"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("-9 thru -1"), std::string::npos);
    EXPECT_EQ(result.standardError, "") << "progress must not be drawn when stderr is no terminal";
}

TEST(CliDescribe, JsonHoldsSourceRowsAndVariables) {
    auto result = runCommand(
        cliCommand("describe --json " + shellQuoted(testing::fixture("no-rows.sav").string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    // The whole line is compared, so key order, empty labels and ranges, and the closing newline
    // are all part of the expected output. The dictionary's variables carry no names; they match
    // the first list by position, x being the right-aligned one and y the left-aligned one.
    EXPECT_EQ(
        result.standardOutput,
        R"({"source":"no-rows.sav","rows":0,"variables":[)"
        R"({"name":"x","label":"An x","kind":"Float64","format":"F8.2","labels":{},"ranges":[]},)"
        R"({"name":"y","label":"","kind":"String","format":"A8","labels":{},"ranges":[]}],)"
        R"("dictionary":{"variables":[{"width":8,"alignment":"right"},)"
        R"({"width":8,"alignment":"left"}]}})"
        "\n");
}

TEST(CliDescribe, DescribesEveryFixture) {
    for (const char* name : {"mixed-plain.sav", "mixed-rows.sav", "mixed.zsav", "mixed-117.dta",
                             "mixed-118.dta", "mixed-119.dta", "many-rows.sav"}) {
        auto result =
            runCommand(cliCommand("describe " + shellQuoted(testing::fixture(name).string())));
        EXPECT_EQ(result.status, 0) << name << ": " << result.standardError;
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // output must open with the file name and a colon.
        EXPECT_EQ(result.standardOutput.rfind(std::string(name) + ": ", 0), 0u) << name;
    }
}

TEST(CliDescribe, FailuresAreSentencesOnStandardErrorWithStatusOne) {
    struct Case {
        std::string file;
        std::string sentence;
    };
    testing::ScratchDirectory scratch;
    // The file exists and can be opened but has an unsupported extension, which separates "Cannot
    // read" from the "Cannot open" of the missing file.
    testing::writeFile(scratch / "notes.txt", "not a data file");
    // The infinity case shows that a bad value is reported with its row and variable, and that the
    // whole command fails instead of listing the rest.
    for (const Case& example : std::vector<Case>{
             {(scratch / "missing.sav").string(),
              "Cannot open \u201Cmissing.sav\u201D: No such file or directory.\n"},
             {(scratch / "notes.txt").string(),
              "Cannot read \u201Cnotes.txt\u201D: Expected an "
              "SPSS (.sav, .zsav, .por), Stata (.dta) or SAS (.sas7bdat, "
              ".xpt) data file.\n"},
             {testing::fixture("infinity.sav").string(),
              "Cannot read \u201Cinfinity.sav\u201D: Row 2 of \u201Cx\u201D holds inf, a number "
              "the table cannot store.\n"},
         }) {
        auto result = runCommand(cliCommand("describe " + shellQuoted(example.file)));
        EXPECT_EQ(result.status, 1) << example.file;
        EXPECT_EQ(result.standardError, example.sentence);
        // No partial listing may come before the error.
        EXPECT_EQ(result.standardOutput, "");
    }
}

TEST(CliDescribe, UsageErrorsExitWithStatusTwo) {
    // In order: no command, a command without a file, an unknown command and an unknown option.
    // None of them depends on x.sav existing.
    for (const char* arguments : {"", "describe", "frobnicate x.sav", "describe --bogus x.sav"}) {
        auto result = runCommand(cliCommand(arguments));
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_FALSE(result.standardError.empty()) << arguments;
    }
    // Asking for help is no mistake, so it gives status 0 and writes to standard output.
    auto help = runCommand(cliCommand("describe --help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.standardOutput.find("--json"), std::string::npos);
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// The whole dictionary in describe, and the file's weight in stats and freq unless told
// otherwise.
TEST(CliDictionary, DescribeShowsItAndStatisticsAreWeighted) {
    const std::string file = shellQuoted(testing::fixture("dictionary.sav").string());
    auto described = runCommand(cliCommand("describe " + file));
    ASSERT_EQ(described.status, 0) << described.standardError;
    for (const char* part : {"Weighted by \u201Cwt\u201D", "Ordinal", "Center", "Waves[2] = 2",
                             "Source = Q12", "$owns (dichotomies counting 1): Things owned at home",
                             "Wave 3 of the Lumetra field test."}) {
        EXPECT_NE(described.standardOutput.find(part), std::string::npos) << part;
    }
    // This attribute is to be left out of the listing, unlike the custom ones such as Waves and
    // Source checked above.
    EXPECT_EQ(described.standardOutput.find("$@Role"), std::string::npos);

    // No weight option is given, so the weight comes from the file. Rows whose weight cannot be
    // used are counted in the heading.
    auto weighted = runCommand(cliCommand("stats " + file + " income"));
    EXPECT_NE(weighted.standardOutput.find(
                  "12 rows, weighted by \u201Cwt\u201D (3 rows with no usable weight)"),
              std::string::npos)
        << weighted.standardOutput;
    // With --weight none the weighted count disappears from the JSON altogether, and n is the
    // plain count of rows.
    auto json = runCommand(cliCommand("stats --json --weight none " + file + " income"));
    EXPECT_EQ(json.standardOutput.find("weightedN"), std::string::npos);
    EXPECT_NE(json.standardOutput.find("\"n\":12"), std::string::npos) << json.standardOutput;

    // The tables come in the order asked for, sets among variables.
    auto byIncome = runCommand(cliCommand("freq --weight income " + file + " '$owns' region"));
    ASSERT_EQ(byIncome.status, 0) << byIncome.standardError;
    const std::string& out = byIncome.standardOutput;
    EXPECT_NE(out.find("weighted by \u201Cincome\u201D"), std::string::npos);
    // own_tv belongs to the table of the set, so its place before the region heading shows that
    // the set was printed first, as asked.
    EXPECT_LT(out.find("own_tv"), out.find("region \u2014 Region")) << out;
    // The total is a sum of incomes, hence the fraction, while the bracket gives the number of
    // rows behind it.
    EXPECT_NE(out.find("Weighted cases with an answer: 23930.5 (10 rows)"), std::string::npos)
        << out;

    // A weight must be numeric, so a text variable is refused even though region itself could be
    // counted.
    auto text = runCommand(cliCommand("freq --weight comment " + file + " region"));
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.standardError.find("\u201Ccomment\u201D in \u201Cdictionary.sav\u201D is a text "
                                      "variable"),
              std::string::npos)
        << text.standardError;
}

} // namespace
} // namespace lumetra
