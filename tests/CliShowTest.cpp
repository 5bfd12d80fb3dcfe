// lumetra-cli's ways of showing a file as a person reads it: head, freq, labels, dates,
// chosen variables and another encoding.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::quotedFixture;
using testing::runCommand;
using testing::shellQuoted;

// Kept apart from the text that follows it: a hex escape in C++ takes in as many hex digits as it
// finds, so writing "day" directly after \xBF would pull its "d" and "a" into the escape.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

TEST(CliShow, ConvertShowsLabelsDatesAndChosenVariablesOnlyWhenAsked) {
    struct Case {
        std::string options;
        std::string expected;
    };
    // SPSS stores dates as seconds counted from 14 October 1582. Between the first row's day and
    // stamp lie 49500 seconds, which is 13:45:00. In the third row both numbers are equal, yet one
    // shows a time and the other does not, so the variable's format decides and not the value. The
    // answer 3 has no label and stays a number under --labels. --variables sets the order of the
    // columns as well as the choice.
    const Case cases[] = {
        {"", "day,stamp,answer\r\n13929840000,13929889500,1\r\n13929926400,13929930000,2\r\n"
             "13930012800,13930012800,3\r\n"},
        {"--labels", "day,stamp,answer\r\n13929840000,13929889500,Yes\r\n"
                     "13929926400,13929930000,No\r\n13930012800,13930012800,3\r\n"},
        {"--dates iso", "day,stamp,answer\r\n2024-03-15,2024-03-15 13:45:00,1\r\n"
                        "2024-03-16,2024-03-16 01:00:00,2\r\n2024-03-17,2024-03-17 00:00:00,3\r\n"},
        {"--labels --dates iso --variables answer,day",
         "answer,day\r\nYes,2024-03-15\r\nNo,2024-03-16\r\n3,2024-03-17\r\n"},
    };
    for (const Case& test : cases) {
        auto result = runCommand(
            cliCommand("convert " + quotedFixture("dates.sav") + " -o - --to csv " + test.options));
        ASSERT_EQ(result.status, 0) << result.standardError;
        EXPECT_EQ(result.standardOutput, std::string(byteOrderMark) + test.expected)
            << test.options;
    }
    // In JSON a label or a date is a string, an unlabelled number stays a number.
    auto json = runCommand(cliCommand("convert " + quotedFixture("dates.sav") +
                                      " -o - --to json --labels --dates iso --variables answer"));
    ASSERT_EQ(json.status, 0) << json.standardError;
    // The brackets of the whole row list are part of the search, so an extra row or column would
    // not match.
    EXPECT_NE(json.standardOutput.find(R"("rows":[["Yes"],["No"],[3]])"), std::string::npos)
        << json.standardOutput;
}

TEST(CliShow, WhereAndSortChooseTheRowsOfEveryCommand) {
    const std::string file = quotedFixture("dates.sav");
    struct Case {
        std::string command;
        std::string expected;
    };
    // The first case drops the "No" row and sorts the other two by day, latest first, because a
    // minus before the name reverses the order. A sort may follow its option after a space or an
    // equals sign. In the head case rows 3 and 2 keep their numbers from the file although they
    // are printed first and second. In the stats case 1 and 2 remain: mean 1.5, and sd the square
    // root of 0.5, about 0.7071.
    const Case cases[] = {
        {"convert " + file + " -o - --to csv --dates iso --where 'answer != \"No\"' --sort -day",
         std::string(byteOrderMark) + "day,stamp,answer\r\n2024-03-17,2024-03-17 00:00:00,3\r\n"
                                      "2024-03-15,2024-03-15 13:45:00,1\r\n"},
        {"convert " + file + " -o - --to json --variables answer --sort=-answer",
         std::string(byteOrderMark) +
             R"({"variables":[{"name":"answer","label":"Agrees","kind":"Float64","format":"F8.0",)"
             R"("labels":{"1":"Yes","2":"No"},"ranges":[]}],"rows":[[3],[2],[1]]})"},
        // Row numbers stay the file's.
        {"head " + file + " --where 'day >= \"2024-03-16\"' --sort -answer --variables answer",
         "dates.sav: 2 of 3 rows where day >= \"2024-03-16\", sorted by -answer\n\n"
         "#  answer\n3       3\n2       2\n"},
        {"stats " + file + " answer --where 'answer < 3'",
         "dates.sav: 2 of 3 rows where answer < 3\n\n"
         "Variable  N  Mean      SD  Min  Median  Max\n"
         "answer    2   1.5  0.7071    1     1.5    2\n"},
    };
    for (const Case& test : cases) {
        auto result = runCommand(cliCommand(test.command));
        ASSERT_EQ(result.status, 0) << test.command << "\n" << result.standardError;
        EXPECT_EQ(result.standardOutput, test.expected) << test.command;
    }
    // A mistake is a usage error that marks its place, and nothing is written; a sort given to
    // stats, which needs no order, is read all the same.
    auto sortMistake = runCommand(cliCommand("stats " + file + " answer --sort answr"));
    EXPECT_EQ(sortMistake.status, 2) << sortMistake.standardError;
    auto mistake = runCommand(cliCommand("head " + file + " --where 'answr > 1'"));
    EXPECT_EQ(mistake.status, 2);
    // The caret stands under the first character of the condition, which is column 1: the two
    // spaces and "--where " before it take ten places, and the caret line starts with ten spaces.
    EXPECT_EQ(mistake.standardError,
              "Unknown variable \u201Canswr\u201D at column 1 (did you mean \u201Canswer\u201D?)\n"
              "  --where answr > 1\n"
              "          ^\n"
              "Run lumetra-cli --help for every command.\n");
}

TEST(CliShow, AnUnknownChosenVariableWritesNothing) {
    testing::ScratchDirectory folder;
    // The output exists beforehand, so the test can tell an untouched file from one that was
    // emptied or replaced before the name was checked.
    testing::writeFile(folder / "out.csv", "before");
    auto result = runCommand(cliCommand("convert " + quotedFixture("dates.sav") + " -o " +
                                        shellQuoted((folder / "out.csv").string()) +
                                        " --variables day,nope"));
    // An unknown name in --variables gives status 1, unlike one in --where or --sort, which the
    // test above expects to give 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError,
              "There is no variable \u201Cnope\u201D in \u201Cdates.sav\u201D.\n");
    EXPECT_EQ(testing::readFile(folder / "out.csv"), "before");
    auto twice = runCommand(
        cliCommand("convert " + quotedFixture("dates.sav") + " -o - --to csv --variables day,day"));
    // A repeated name is refused even though the variable exists; it is neither written twice nor
    // merged.
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.standardError, "The variable \u201Cday\u201D is chosen twice.\n");
}

// A list of variables is one argument: the file named after it is the file, whatever follows.
TEST(CliShow, TheFileAfterTheVariablesIsTheFile) {
    const std::string file = quotedFixture("dates.sav");
    // The file stands directly after the list each time, where a parser that let --variables take
    // several arguments would swallow it as another name. The second command also shows that a
    // repeated --variables adds to the first, since both columns must appear.
    for (const std::string& command :
         {"head --variables answer,day " + file + " --labels",
          "head --variables answer --variables day " + file + " -n 3",
          "convert --variables answer,day " + file + " -o - --to csv"}) {
        auto result = runCommand(cliCommand(command));
        EXPECT_EQ(result.status, 0) << command << "\n" << result.standardError;
        EXPECT_NE(result.standardOutput.find("answer"), std::string::npos) << command;
        EXPECT_NE(result.standardOutput.find("day"), std::string::npos) << command;
    }
}

TEST(CliShow, HeadPrintsTheFirstRowsAsATable) {
    auto result =
        runCommand(cliCommand("head -n 2 --labels --dates iso " + quotedFixture("dates.sav")));
    ASSERT_EQ(result.status, 0) << result.standardError;
    // The heading counts the rows shown against those in the file, joined by an en dash. Columns
    // are aligned to the right and as wide as their longest entry.
    EXPECT_EQ(result.standardOutput, "dates.sav: rows 1\u20132 of 3\n\n"
                                     "#         day                stamp  answer\n"
                                     "1  2024-03-15  2024-03-15 13:45:00     Yes\n"
                                     "2  2024-03-16  2024-03-16 01:00:00      No\n");
    // Without -n the whole of this three-row file is shown, and the answers stay numbers because
    // labels were not asked for.
    auto plain = runCommand(cliCommand("head --variables answer " + quotedFixture("dates.sav")));
    EXPECT_EQ(plain.standardOutput, "dates.sav: rows 1\u20133 of 3\n\n"
                                    "#  answer\n"
                                    "1       1\n"
                                    "2       2\n"
                                    "3       3\n");
    // Dates are shown as dates unless the numbers are asked for: head is for people.
    auto stata = runCommand(cliCommand("head " + quotedFixture("dates.dta")));
    // Stata's own kinds of date keep their precision: the stamp shows its 250 milliseconds, and a
    // monthly date appears as year, "m" and month.
    EXPECT_EQ(stata.standardOutput, "dates.dta: rows 1\u20131 of 1\n\n"
                                    "#         day                    stamp   month\n"
                                    "1  2024-03-15  2024-03-15 13:45:00.250  2024m3\n");
    auto numbers = runCommand(
        cliCommand("head --dates numbers --variables day -n 1 " + quotedFixture("dates.sav")));
    EXPECT_EQ(numbers.standardOutput, "dates.sav: rows 1\u20131 of 3\n\n"
                                      "#          day\n"
                                      "1  13929840000\n");
    // --formats: numbers as their display formats write them (F8.2, F4.1, F12.4).
    auto formats = runCommand(cliCommand("head --formats -n 3 --variables id,score,q2,weight " +
                                         quotedFixture("mixed-plain.sav")));
    // The decimals come from each variable's format, so 2 in q2 is written as 2.0. The second
    // score has no value and shows as a lone dot, while 8.5 and 99.0 are written as numbers even
    // though freq counts them as missing.
    EXPECT_EQ(formats.standardOutput, "mixed-plain.sav: rows 1\u20133 of 5\n\n"
                                      "#  id  score    q2  weight\n"
                                      "1   1   2.50   2.0  0.1000\n"
                                      "2   2      .   8.5  0.0000\n"
                                      "3   3  -1.25  99.0  0.0000\n");
    auto none = runCommand(cliCommand("head " + quotedFixture("no-rows.sav")));
    // A file without rows gets a sentence of its own with no column header, unlike the zero rows
    // requested below.
    EXPECT_EQ(none.standardOutput, "no-rows.sav: no rows\n");
    // None asked for of a file that has some: the columns alone, and how many rows there are.
    auto noneWanted = runCommand(cliCommand("head -n 0 " + quotedFixture("mixed-plain.sav")));
    EXPECT_EQ(noneWanted.standardOutput,
              "mixed-plain.sav: 0 of 5 rows\n\n#  id  score  q1  q2  name  essay  weight\n");
    auto negative = runCommand(cliCommand("head -n -1 " + quotedFixture("dates.sav")));
    // The -1 is taken as the value of -n and then refused as a usage mistake.
    EXPECT_EQ(negative.status, 2);
}

TEST(CliShow, FreqPrintsValidThenMissingRowsAndJson) {
    // q2: 1 and 2 valid; 8.5 and 99 in its missing range, 9 a missing value labelled "No answer".
    auto text = runCommand(cliCommand("freq " + quotedFixture("mixed-plain.sav") + " q2"));
    ASSERT_EQ(text.status, 0) << text.standardError;
    // One row out of five is 20 percent, but the valid percentages divide by the two valid rows,
    // so each is 50 and the cumulative column ends at 100. Missing rows leave both of those
    // columns blank. The group names "Valid" and "Missing" appear on the first row of their group.
    EXPECT_EQ(text.standardOutput,
              "mixed-plain.sav: 5 rows\n\n"
              "q2 \u2014 Second question\n"
              "         Value  Label      Count  Percent  Valid %  Cumulative %\n"
              "Valid        1  Disagree       1     20.0     50.0          50.0\n"
              "             2  Neutral        1     20.0     50.0         100.0\n"
              "Missing    8.5                 1     20.0\n"
              "             9  No answer      1     20.0\n"
              "            99                 1     20.0\n"
              "Total                          5    100.0\n");

    auto json = runCommand(cliCommand("freq --json " + quotedFixture("dates.sav") + " answer"));
    ASSERT_EQ(json.status, 0) << json.standardError;
    // The JSON carries the full double where the table rounds to one decimal: one of three rows is
    // 33.333333333333336. A value without a label has an empty string, so the key is present in
    // each row.
    EXPECT_EQ(json.standardOutput,
              R"([{"name":"answer","total":3,"valid":3,"tooManyValues":false,"rows":[)"
              R"({"value":1,"label":"Yes","status":"valid","count":1,"percent":33.333333333333336,)"
              R"("validPercent":33.333333333333336,"cumulativePercent":33.333333333333336},)"
              R"({"value":2,"label":"No","status":"valid","count":1,"percent":33.333333333333336,)"
              R"("validPercent":33.333333333333336,"cumulativePercent":66.66666666666667},)"
              R"({"value":3,"label":"","status":"valid","count":1,"percent":33.333333333333336,)"
              R"("validPercent":33.333333333333336,"cumulativePercent":100}]}])"
              "\n");

    auto unknown = runCommand(cliCommand("freq " + quotedFixture("dates.sav") + " nope"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.standardError,
              "There is no variable \u201Cnope\u201D in \u201Cdates.sav\u201D.\n");
    // A "$" names a multiple-response set, never a variable.
    auto noSet = runCommand(cliCommand("freq " + quotedFixture("dates.sav") + " '$nope'"));
    EXPECT_EQ(noSet.status, 1);
    EXPECT_EQ(noSet.standardError, "There is no multiple-response set \u201C$nope\u201D in "
                                   "\u201Cdates.sav\u201D; it has none.\n");
}

TEST(CliShow, EncodingReadsAMisdeclaredFileAndReplacementsAreNoted) {
    auto declared =
        runCommand(cliCommand("head --variables word " + quotedFixture("misdeclared-1252.sav")));
    ASSERT_EQ(declared.status, 0) << declared.standardError;
    // The byte for "ï" in windows-1252 is not valid UTF-8 on its own, so it shows as U+FFFD. This
    // is no failure: the status stays 0 and the note goes to standard error, which keeps it out of
    // output that is piped on. Its count covers the whole file and not just the variable shown.
    EXPECT_NE(declared.standardOutput.find("na\uFFFDve"), std::string::npos);
    EXPECT_EQ(declared.standardError,
              "Note: 3 bytes of \u201Cmisdeclared-1252.sav\u201D could not be read as text and "
              "show as \uFFFD; try --encoding.\n");

    auto reread = runCommand(cliCommand("head --encoding windows-1252 --variables word " +
                                        quotedFixture("misdeclared-1252.sav")));
    ASSERT_EQ(reread.status, 0) << reread.standardError;
    // The encoding given on the command line overrides the one the file declares. With each byte
    // readable there is nothing to replace, so the note disappears too.
    EXPECT_NE(reread.standardOutput.find("na\u00EFve"), std::string::npos);
    EXPECT_EQ(reread.standardError, "");

    auto unknown = runCommand(
        cliCommand("describe --encoding nonsense " + quotedFixture("misdeclared-1252.sav")));
    // An unknown encoding gives status 1, unlike a wrong choice for --compression, which is a
    // usage mistake with status 2: which names are known depends on the system.
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.standardError,
              "Cannot open \u201Cmisdeclared-1252.sav\u201D as \u201Cnonsense\u201D: this system "
              "knows no text encoding of that name.\n");
}

} // namespace
} // namespace lumetra
