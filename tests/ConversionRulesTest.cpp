// The rules a table follows into an SPSS, Stata or SAS transport file: names, dates, and the
// dictionary's trip to the writer process.
#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/convert/TargetNames.h"
#include "LumetraCore/helper/WriteRequest.h"
#include "OrvoKit/OrvoError.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

// Checks how names, dates and a table's dictionary are fitted to a Stata or SPSS target. The names
// and dates run as parameterized suites: a struct holds input and expected output, a TEST_P body
// calls the function, and the list below it supplies the cases. targetNames is checked against
// whyNotAName, so the fitting and the naming of a fault must follow the same rules. Dates go
// through dateConversion, which yields an optional that is empty when the values can stay as they
// are. The last test encodes a dictionary to bytes and decodes it again.
constexpr auto stata = StatisticalFormat::dta;
constexpr auto spss = StatisticalFormat::sav;

// names and expected are matched by position: a fitted name stays in its variable's place, so both
// lists need the same length.
struct NamesCase {
    StatisticalFormat format;
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

class TargetNamesTest : public ::testing::TestWithParam<NamesCase> {};

// The second call guards against state kept between calls or an unstable order when suffixes are
// handed out. An empty string from whyNotAName means the name is valid, so a rule added to it must
// also be met by targetNames.
TEST_P(TargetNamesTest, FitsNamesDeterministically) {
    const NamesCase& example = GetParam();
    EXPECT_EQ(targetNames(example.names, example.format), example.expected);
    EXPECT_EQ(targetNames(example.names, example.format), example.expected) << "not repeatable";
    for (const std::string& name : targetNames(example.names, example.format)) {
        EXPECT_EQ(whyNotAName(name, example.format), "") << name;
    }
}

const std::string longName(40, 'x');

// std::string(count, char) can repeat only a single byte, and "ä" takes two in UTF-8, hence this
// helper. Zero times gives an empty string.
std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Stata tells Q1 from q1, while SPSS does not, so there the second becomes q1_2. "a b" and "a.b"
// both fit to a_b, which a valid name holds, so they get _2 and _3 in order. A suffix counts
// toward the limit: 30 letters plus "_2" make Stata's 32. In the last case 41 bytes leave 23 of
// 64, which hold 11 whole ä (22 bytes), so the name ends at 63 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetNamesTest,
    ::testing::Values(
        NamesCase{stata, {"id", "Q1", "q1", "_x", "größe"}, {"id", "Q1", "q1", "_x", "größe"}},
        NamesCase{
            stata, {"q.1", "@x", "x$", "a b", "1st", ""}, {"q_1", "v_x", "x_", "a_b", "v1st", "v"}},
        NamesCase{stata,
                  {"if", "_all", "str12", "strL", "string"},
                  {"if_", "_all_", "str12_", "strL_", "string"}},
        NamesCase{stata, {longName}, {std::string(32, 'x')}},
        // A fitted name never takes a valid one's place, wherever the valid one stands.
        NamesCase{stata, {"a b", "a_b", "a.b"}, {"a_b_2", "a_b", "a_b_3"}},
        NamesCase{stata,
                  {longName, std::string(32, 'x')},
                  {std::string(30, 'x') + "_2", std::string(32, 'x')}},
        NamesCase{spss, {"Q1", "q1", "q.1", "@x", "x$#"}, {"Q1", "q1_2", "q.1", "@x", "x$#"}},
        NamesCase{spss,
                  {"_x", "1st", "x.", "a b", "ALL", "with"},
                  {"v_x", "v1st", "x_", "a_b", "ALL_", "with_"}},
        NamesCase{spss, {std::string(70, 'y')}, {std::string(64, 'y')}},
        // 64 bytes, cut at a character's end: ä takes two.
        NamesCase{spss,
                  {"a" + std::string(40, 'x') + repeated("ä", 14)},
                  {"a" + std::string(40, 'x') + repeated("ä", 11)}}));

// The reasons are compared word for word, so a change of wording has to be made here too. "BY"
// shows that SPSS's reserved words count in capitals as well, and 65 letters are one byte past the
// limit.
TEST(TargetNames, SaysWhyANameIsNone) {
    EXPECT_EQ(whyNotAName("q 1", stata),
              "Stata names are letters, digits and _, and do not start with a digit");
    EXPECT_EQ(whyNotAName("if", stata), "it is a word of Stata\u2019s language");
    EXPECT_EQ(whyNotAName(longName, stata), "Stata names are at most 32 characters long");
    EXPECT_EQ(whyNotAName("x.", spss), "SPSS names do not end with a period");
    EXPECT_EQ(whyNotAName("BY", spss), "it is a word SPSS reserves");
    EXPECT_EQ(whyNotAName(std::string(65, 'x'), spss), "SPSS names are at most 64 bytes long");
}

// The first limit counts characters, the second bytes, and the tighter one wins. Three characters
// of "Größe" are "Grö", which is 4 bytes; three bytes would end inside the ö, so it is dropped
// whole and "Gr" remains.
TEST(TargetNames, CutsTextAtACharactersEnd) {
    EXPECT_EQ(cutText("Größe", 3, 100), "Grö");
    EXPECT_EQ(cutText("Größe", 100, 3), "Gr");
    EXPECT_EQ(cutText("short", 80, 320), "short");
}

// source is in the unit of format and family, expected in the unit of targetFormat: seconds for
// SPSS, days, milliseconds or whole periods for Stata.
struct DateCase {
    std::string format;
    FormatFamily family;
    StatisticalFormat target;
    double source;
    double expected;
    std::string targetFormat;
};

class DateConversionTest : public ::testing::TestWithParam<DateCase> {};

// The ASSERT ends the test before an empty optional is dereferenced. Results are compared exactly,
// without a tolerance, so the arithmetic must not leave a rounding error in these values.
TEST_P(DateConversionTest, ShowsTheSameDayAndTimeInTheTarget) {
    const DateCase& example = GetParam();
    Variable variable{.name = "d",
                      .label = "",
                      .kind = "Float64",
                      .format = example.format,
                      .labels = {},
                      .ranges = {},
                      .formatFamily = example.family};
    auto conversion = dateConversion(variable, example.target);
    ASSERT_TRUE(conversion.has_value());
    EXPECT_EQ(conversion->apply(example.source), example.expected);
    EXPECT_EQ(conversion->format, example.targetFormat);
}

// The family settles what a number counts, since SAS and SPSS share format names: DATE9 is days
// since 1960 in one and seconds since 1582 in the other.
constexpr auto sas = FormatFamily::sas;
constexpr auto own = FormatFamily::spssOrStata;

// The two calendars lie 11903760000 / 86400 = 137775 days apart: 13928544000 / 86400 = 161210,
// less 137775, is Stata day 23435. Times of day have no starting date, so they are only scaled. A
// period becomes its first day: month 769 is 64 * 12 + 1, February 2024. Stata years have 52
// weeks, so week 52 is 1961w1, day 366. The negative cases need rounding down, not toward zero.
INSTANTIATE_TEST_SUITE_P(
    KnownDates, DateConversionTest,
    ::testing::Values(
        // SPSS seconds since 1582-10-14 to Stata days and milliseconds since 1960.
        DateCase{"DATE11", own, stata, 11903760000, 0, "%td"},      // 1960-01-01
        DateCase{"DATE11", own, stata, 0, -137775, "%td"},          // 1582-10-14
        DateCase{"ADATE10", own, stata, 13928544000, 23435, "%td"}, // 2024-02-29
        DateCase{"DATE11", own, stata, 11903673600, -1, "%td"},     // 1959-12-31
        DateCase{"DATETIME20", own, stata, 13928630399, 2024870399000,
                 "%tc"}, // 2024-02-29 23:59:59
        DateCase{"DATETIME23.2", own, stata, 11903759999.5, -500, "%tcCCYY-NN-DD_HH:MM:SS.sss"},
        DateCase{"TIME8", own, stata, 3600, 3600000, "%tcHH:MM:SS"},
        DateCase{"MOYR8", own, stata, 13926124800, 23407, "%tdMon_CCYY"},
        // And back.
        DateCase{"%td", own, spss, 0, 11903760000, "DATE11"},
        DateCase{"%tdCCYY-NN-DD", own, spss, -137775, 0, "DATE11"},
        DateCase{"%td", own, spss, 23435, 13928544000, "DATE11"},
        DateCase{"%tc", own, spss, 2024870399000, 13928630399, "DATETIME20"},
        DateCase{"%tc", own, spss, -1000, 11903759999, "DATETIME20"},
        DateCase{"%tcCCYY-NN-DD_HH:MM:SS.sss", own, spss, 1500, 11903760001.5, "DATETIME23.3"},
        DateCase{"%tcHH:MM:SS", own, spss, 3600000, 3600, "TIME8"},
        DateCase{"%tm", own, spss, 769, 13926124800, "MOYR8"}, // 2024m2
        DateCase{"%tm", own, spss, -1, 11901081600, "MOYR8"},  // 1959m12
        DateCase{"%tq", own, spss, 256, 13923446400, "QYR8"},  // 2024q1
        DateCase{"%tq", own, spss, -1, 11895811200, "QYR8"},   // 1959q4
        DateCase{"%th", own, spss, 1, 11919484800, "DATE11"},  // 1960h2
        DateCase{"%tw", own, spss, 1, 11904364800, "WKYR10"},  // 1960w2
        DateCase{"%tw", own, spss, 52, 11935382400, "WKYR10"}, // 1961w1
        // SAS days and seconds since 1960.
        DateCase{"DATE9.", sas, stata, 23435, 23435, "%td"},
        DateCase{"DATETIME20.", sas, stata, -1, -1000, "%tc"},
        DateCase{"DATE9.", sas, spss, -1, 11903673600, "DATE11"},
        DateCase{"DATETIME20.", sas, spss, 0, 11903760000, "DATETIME20"},
        DateCase{"TIME8.", sas, spss, 3600, 3600, "TIME8"}));

// An empty result tells the caller to keep both value and format. That holds for a date already in
// the target's own count, for plain numbers, and for %ty, whose value is the year itself.
TEST(DateConversion, LeavesWhatNeedsNoMove) {
    auto convert = [](std::string format, StatisticalFormat target,
                      FormatFamily family = FormatFamily::spssOrStata) {
        Variable variable{.name = "v",
                          .label = "",
                          .kind = "Float64",
                          .format = std::move(format),
                          .labels = {},
                          .ranges = {},
                          .formatFamily = family};
        return dateConversion(variable, target).has_value();
    };
    EXPECT_FALSE(convert("DATE11", spss));
    EXPECT_FALSE(convert("DATETIME20", StatisticalFormat::zsav));
    EXPECT_FALSE(convert("%td", stata));
    EXPECT_FALSE(convert("%ty", spss));
    EXPECT_FALSE(convert("F8.2", stata));
    EXPECT_FALSE(convert("%9.0g", spss));
    EXPECT_FALSE(convert("BEST12.", stata, FormatFamily::sas));
}

TEST(TargetDictionary, CrossesTheWireWholeAndRefusesDamage) {
    TargetDictionary dictionary;
    dictionary.format = stata;
    dictionary.rowCount = 3;
    dictionary.fileLabel = "Field test";
    // The key's kind decides which of the next three fields holds the value: the number, the text
    // or the tag letter. The others stay at zero or empty, and have to come back that way for the
    // dictionaries to compare equal.
    dictionary.labelSets = {{"yesno",
                             false,
                             {{TargetLabel::Key::number, 1, "", 0, "Yes"},
                              {TargetLabel::Key::tagged, 0, "", 'a', "Refused"}}},
                            {"codes", true, {{TargetLabel::Key::text, 0, "NA", 0, "Not asked"}}}};
    // The variables differ in storage, empty fields and kinds of range, and one holds -1, so
    // negative numbers have to survive the encoding too.
    dictionary.variables = {
        {"q1", "First", "%8.0g", TargetStorage::int8, 0, 0, {}},
        {"name", "", "%20s", TargetStorage::text, 20, 1, {{Cell::text("NA"), Cell::text("NA")}}},
        {"x", "", "", TargetStorage::float64, 0, -1, {{Cell::number(8), Cell::number(9)}}}};
    const std::string bytes = writeRequest::encodeDictionary(dictionary);
    EXPECT_EQ(writeRequest::decodeDictionary(bytes), dictionary);
    // Cutting the bytes at each length, from none to one short of the whole, must throw instead of
    // giving a partial dictionary. The extra byte after the loop must throw as well, so the
    // decoder has to use up its input exactly.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(writeRequest::decodeDictionary(std::string_view(bytes).substr(0, length)),
                     orvo::OrvoError)
            << length;
    }
    EXPECT_THROW(writeRequest::decodeDictionary(bytes + "x"), orvo::OrvoError);
}

} // namespace
} // namespace lumetra
