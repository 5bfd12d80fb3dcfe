// Expected texts were worked out with Python's datetime (proleptic Gregorian, as SPSS, PSPP,
// Stata and pandas all count): seconds since 1582-10-14 for SPSS, days or milliseconds since
// 1960-01-01 for Stata; pandas' Stata reader converts every %td, %tc, %tw, %tm, %tq, %th and
// %ty case here to the same day, time or period. The %tC cases follow Stata's 27 leap seconds.
#include "LumetraCore/model/DateText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace lumetra {
namespace {

using Kind = DateDisplay::Kind;

TEST(DateDisplay, ReadsTheFormatsThatHoldDates) {
    struct Case {
        const char* format;
        DateDisplay expected;
    };
    const Case cases[] = {
        {"DATE11", {Kind::spssDate, 0}},
        {"ADATE10", {Kind::spssDate, 0}},
        {"EDATE10", {Kind::spssDate, 0}},
        {"JDATE7", {Kind::spssDate, 0}},
        {"SDATE10", {Kind::spssDate, 0}},
        {"QYR8", {Kind::spssQuarter, 0}},
        {"MOYR8", {Kind::spssMonth, 0}},
        {"WKYR10", {Kind::spssWeek, 0}},
        {"DATETIME20", {Kind::spssDateTime, 0}},
        {"DATETIME23.2", {Kind::spssDateTime, 2}},
        {"YMDHMS19", {Kind::spssDateTime, 0}},
        {"TIME8", {Kind::spssTime, 0}},
        {"TIME11.2", {Kind::spssTime, 2}},
        {"DTIME11", {Kind::spssDayTime, 0}},
        {"DATETIME40.16", {Kind::spssDateTime, 6}},
        {"%td", {Kind::stataDay, 0}},
        {"%tdCCYY-NN-DD", {Kind::stataDay, 0}},
        {"%-td", {Kind::stataDay, 0}},
        {"%d", {Kind::stataDay, 0}},
        {"%dD_m_Y", {Kind::stataDay, 0}},
        {"%tc", {Kind::stataClock, 0}},
        {"%tcHH:MM", {Kind::stataClock, 0}},
        {"%tC", {Kind::stataLeapClock, 0}},
        {"%tw", {Kind::stataWeek, 0}},
        {"%tm", {Kind::stataMonth, 0}},
        {"%tq", {Kind::stataQuarter, 0}},
        {"%th", {Kind::stataHalf, 0}},
        {"%ty", {Kind::stataYear, 0}},
        // Plain numbers
        {"F8.2", {}},
        {"WKDAY3", {}},
        {"MONTH3", {}},
        {"A20", {}},
        {"%9.0g", {}},
        {"%10.2fc", {}},
        {"%tbmycal", {}},
        {"%tg", {}},
        {"%t", {}},
        {"", {}},
        {"DATES", {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(dateDisplayOf(test.format), test.expected) << test.format;
    }
}

TEST(DateText, ShowsDatesAndTimesInIso8601) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"DATE11", 13929840000.0, "2024-03-15"},
        {"ADATE10", 13929840000.0 + 86399.9, "2024-03-15"}, // a date ignores the time of day
        {"DATE11", 0.0, "1582-10-14"},
        {"DATE11", 265621680000.0 - 1, "9999-12-31"},
        {"QYR8", 13929840000.0, "2024q1"},
        {"MOYR8", 13929840000.0, "2024m3"},
        {"WKYR10", 13929840000.0, "2024w11"}, // the 75th day of 2024
        {"DATETIME20", 13929889500.0, "2024-03-15 13:45:00"},
        {"DATETIME23.2", 13929889500.25, "2024-03-15 13:45:00.25"},
        {"DATETIME20", 13929889499.6, "2024-03-15 13:44:59"}, // cut, never rounded up
        {"DATETIME22.1", 13929889499.3, "2024-03-15 13:44:59.3"},
        {"DATETIME20", 13929926399.9, "2024-03-15 23:59:59"},
        {"YMDHMS19", 13929889500.0, "2024-03-15 13:45:00"},
        {"TIME8", 49500.0, "13:45:00"},
        {"TIME8", 90000.0, "25:00:00"}, // a duration passes 24 hours
        {"TIME11.2", 49500.5, "13:45:00.50"},
        {"DTIME11", 93784.0, "1 02:03:04"},
        {"%td", 23450.0, "2024-03-15"},
        {"%tdCCYY-NN-DD", 23450.0, "2024-03-15"},
        {"%d", 0.0, "1960-01-01"},
        {"%td", -1.0, "1959-12-31"},
        {"%td", 23450.75, "2024-03-15"},
        {"%td", -715509.0, "0001-01-01"},
        {"%td", 2936549.0, "9999-12-31"},
        {"%tc", 2026129500250.0, "2024-03-15 13:45:00.250"},
        {"%tcHH:MM", 2026129500000.0, "2024-03-15 13:45:00"},
        {"%tc", -1000.0, "1959-12-31 23:59:59"},
        {"%tC", 1798848025000.0, "2016-12-31 23:59:59"},
        {"%tC", 1798848026000.0, "2016-12-31 23:59:60"}, // the leap second itself
        {"%tC", 1798848026500.0, "2016-12-31 23:59:60.500"},
        {"%tC", 1798848027000.0, "2017-01-01 00:00:00"},
        {"%tC", 394416000000.0, "1972-06-30 23:59:60"}, // the first one
        {"%tC", 394416001000.0, "1972-07-01 00:00:00"},
        {"%tC", 0.0, "1960-01-01 00:00:00"},
        {"%tw", 3328.0, "2024w1"},
        {"%tw", 3379.0, "2024w52"},
        {"%tm", 770.0, "2024m3"},
        {"%tm", -1.0, "1959m12"},
        {"%tq", 256.0, "2024q1"},
        {"%th", 129.0, "2024h2"},
        {"%ty", 2024.0, "2024"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(dateText(test.value, dateDisplayOf(test.format)), test.expected)
            << test.format << " " << test.value;
    }
}

TEST(DateText, KeepsTheNumberForValuesNoCalendarHolds) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Case {
        const char* format;
        double value;
    };
    const Case cases[] = {
        {"DATE11", -1.0},           // before the SPSS calendar begins
        {"DATE11", 265621680000.0}, // the year 10000
        {"DATE11", 6.3e11},         // about the year 20016
        {"DATETIME20", huge},
        {"DATETIME20", -huge},
        {"DATETIME20", nan},
        {"QYR8", infinity},
        {"TIME8", -1.0}, // negative durations
        {"DTIME11", -86400.0},
        {"TIME8", huge},
        {"%td", 2936550.0},
        {"%td", -715510.0},
        {"%td", huge},
        {"%td", -huge},
        {"%td", nan},
        {"%tc", huge},
        {"%tc", -infinity},
        {"%tC", huge},
        {"%tm", 1e17},
        {"%tw", -1e300},
        {"%ty", 10000.0},
        {"%ty", 0.0},
        {"F8.2", 1.0},
    };
    for (const Case& test : cases) {
        std::string out = "kept";
        EXPECT_FALSE(appendDateText(test.value, dateDisplayOf(test.format), out))
            << test.format << " " << test.value;
        EXPECT_EQ(out, "kept");
    }
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// SAS counts days (DATE9.) or seconds (DATETIME20.) since 1960-01-01 and seconds since
// midnight (TIME8.), under names SPSS also uses with its own count.
TEST(DateText, ReadsSasFormatsInTheirOwnCount) {
    struct Case {
        const char* format;
        double value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"DATE9.", 0.0, "1960-01-01"},
        {"DATE9", -1.0, "1959-12-31"},
        {"date9.", 23450.0, "2024-03-15"},
        {"YYMMDD10.", 23434.0, "2024-02-28"},
        {"MMDDYY10.", 23435.0, "2024-02-29"},
        {"E8601DA10.", -137775.0, "1582-10-14"},
        {"DATETIME20.", 0.0, "1960-01-01 00:00:00"},
        {"DATETIME20.", -1.0, "1959-12-31 23:59:59"},
        {"DATETIME20.", 2026166399.0, "2024-03-15 23:59:59"},
        {"DATETIME22.2", 1.25, "1960-01-01 00:00:01.25"},
        {"E8601DT19.", 2026129530.0, "2024-03-15 13:45:30"},
        {"TIME8.", 49530.0, "13:45:30"},
        {"TIME8.", 90000.0, "25:00:00"}, // a duration may pass a day
        {"HHMM5.", 0.0, "00:00:00"},
        {"TOD8.", 2026129530.0, "13:45:30"}, // the time of day of a date and time
        {"TOD8.", -1.0, "23:59:59"},
        {"TIME8.", -5.0, std::nullopt},
        {"DATE9.", 1e300, std::nullopt},
        {"DAY2.", 23450.0, std::nullopt}, // the day of the month: a number
        {"BEST12.", 23450.0, std::nullopt},
        {"YESNO.", 1.0, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(dateText(test.value, dateDisplayOf(test.format, FormatFamily::sas)),
                  test.expected)
            << test.format << " " << test.value;
    }
    // The same name in an SPSS file counts seconds since 1582.
    EXPECT_EQ(dateText(0.0, dateDisplayOf("DATE9", FormatFamily::spssOrStata)), "1582-10-14");
}

} // namespace
} // namespace lumetra
