#include "TestSupport.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::runCommand;
using testing::shellQuoted;

TEST(CliDescribe, PrintsTheSamplesDictionary) {
    auto result = runCommand(cliCommand("describe " + shellQuoted(testing::sampleFile().string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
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
        EXPECT_EQ(result.standardOutput.rfind(std::string(name) + ": ", 0), 0u) << name;
    }
}

TEST(CliDescribe, FailuresAreSentencesOnStandardErrorWithStatusOne) {
    struct Case {
        std::string file;
        std::string sentence;
    };
    testing::ScratchDirectory scratch;
    testing::writeFile(scratch / "notes.txt", "not a data file");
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
        EXPECT_EQ(result.standardOutput, "");
    }
}

TEST(CliDescribe, UsageErrorsExitWithStatusTwo) {
    for (const char* arguments : {"", "describe", "frobnicate x.sav", "describe --bogus x.sav"}) {
        auto result = runCommand(cliCommand(arguments));
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_FALSE(result.standardError.empty()) << arguments;
    }
    auto help = runCommand(cliCommand("describe --help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.standardOutput.find("--json"), std::string::npos);
}

} // namespace
} // namespace lumetra
