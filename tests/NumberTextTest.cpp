/*
 * Pins down, character by character, how numbers become text: raw cell values, floats widened to
 * doubles, rounded statistics and percentages, and values shown through a package's display
 * format. Most checks are tables of a value and its exact text. Two sweeps add breadth, one
 * comparing numberText with std::to_chars and one narrowing widened floats back to their bits. The
 * float tests pass their doubles through numberText, so a fault there shows up in both groups.
 */
#include "LumetraCore/model/NumberText.h"

#include "LumetraCore/model/NumberDisplay.h"
#include "LumetraCore/model/StatisticRounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace lumetra {
namespace {

struct NumberCase {
    double value;
    const char* text;

    // GoogleTest finds this through the argument's type and prints the expected text when a case
    // fails, instead of the raw bytes of the structure.
    friend void PrintTo(const NumberCase& example, std::ostream* out) { *out << example.text; }
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, FollowsTheOneNumberToTextRule) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

// Whole numbers are written out in full below 9e15. Other values are forced into plain notation
// from 1e-6 up to below 1e15, so 1e-4 gives "0.0001" although "1e-04" is shorter. Outside that
// range the shorter notation wins, which can still be the plain one: 1234567890123456.5 takes 18
// characters plain and 22 with an exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{-0.0, "-0"}, NumberCase{0.0, "0"}, NumberCase{3.0, "3"},
                      NumberCase{-12.0, "-12"}, NumberCase{-7.0, "-7"},
                      NumberCase{8999999999999999.0, "8999999999999999"},
                      NumberCase{-8999999999999999.0, "-8999999999999999"},
                      // From 9e15 on, whole numbers take the shortest double form.
                      NumberCase{9e15, "9e+15"}, NumberCase{1e300, "1e+300"},
                      NumberCase{100000.0, "100000"}, NumberCase{2.5, "2.5"},
                      NumberCase{0.1, "0.1"}, NumberCase{-1.25, "-1.25"},
                      NumberCase{1e-300, "1e-300"},
                      // Plain from 1e-6 up to below 1e15, with an exponent beyond.
                      NumberCase{1e-4, "0.0001"}, NumberCase{0.00012, "0.00012"},
                      NumberCase{-1.5e-5, "-0.000015"}, NumberCase{1e-6, "0.000001"},
                      NumberCase{9.5e-7, "9.5e-07"}, NumberCase{4.35e-7, "4.35e-07"},
                      NumberCase{123456789012345.5, "123456789012345.5"},
                      NumberCase{1234567890123456.5, "1234567890123456.5"},
                      NumberCase{0.30000000000000004, "0.30000000000000004"},
                      NumberCase{static_cast<double>(0.1f), "0.10000000149011612"},
                      NumberCase{std::numeric_limits<double>::denorm_min(), "5e-324"},
                      NumberCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                      NumberCase{std::numeric_limits<double>::infinity(), "inf"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "-inf"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), "nan"}));

TEST(NumberText, ShortestFormReadsBackBitForBit) {
    // The smallest value here is the smallest normal double. Going lower is risky in this loop,
    // since std::stod may throw out_of_range for subnormal results.
    for (double value : {0.1, 1.0 / 3.0, 123456.789, 2.2250738585072014e-308, 4.35e-7, 1e23}) {
        EXPECT_EQ(std::stod(numberText(value)), value) << numberText(value);
    }
}

// Decimals take a fast path; it must give exactly the text of the general shortest search, in
// the notation the rule chooses.
TEST(NumberText, FastDecimalsMatchTheGeneralShortestForm) {
    // The fixed seed makes each run produce the same numbers, so a reported case can be repeated.
    // It must not be zero, because shifts and exclusive-ors would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const double scales[] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-6, 1e-9, 1e-12};
    for (int i = 0; i < 400000; ++i) {
        // Gives decimals of varying length on both sides of zero. With i = 1 the scale is 1e-2, so
        // 12345678 becomes 123456.78 and then 122456.78. The subtraction can also leave rounding
        // tails, which need many more digits.
        double value = static_cast<double>(next() % 2000000000) * scales[i % 7] - 1000.0;
        if (i % 5 == 0) {
            // The shift keeps 53 bits, as many as a double holds exactly, and dividing by 2 to the
            // 53rd gives a fraction from 0 to below 1. Centred on zero and scaled by 10 to the
            // power of -3 to 8, it supplies values that are not short decimals.
            double bits = static_cast<double>(next() >> 11) / 9007199254740992.0;
            value = (bits - 0.5) * std::pow(10.0, static_cast<double>(i % 12) - 3);
        }
        // Shortest digits number at most 17 and the values stay below 2e8 in size, so 64
        // characters leave ample room. No terminator is written, hence the string built from two
        // pointers below.
        char expected[64];
        const double magnitude = std::fabs(value);
        // Repeats the choice of notation independently: plain within the range, the shorter of the
        // two outside it. A change to the limits in numberText has to be made here too.
        char* end = magnitude >= 1e-6 && magnitude < 1e15
                        ? std::to_chars(expected, expected + sizeof expected, value,
                                        std::chars_format::fixed)
                              .ptr
                        : std::to_chars(expected, expected + sizeof expected, value).ptr;
        if (std::round(value) == value) {
            continue; // whole numbers follow the integer rule instead
        }
        ASSERT_EQ(numberText(value), std::string(expected, end)) << "at case " << i;
    }
}

TEST(DoubleOfFloat, IsTheFloatsShortestText) {
    // A plain cast of 0.1f would read 0.10000000149011612, as the table further up shows; the
    // conversion must pick the double that reads 0.1. The literal 16777217.0f is already 16777216
    // before the call, since a float has 24 significant bits.
    const std::pair<float, const char*> cases[] = {
        {5.1f, "5.1"},
        {0.1f, "0.1"},
        {-2.75f, "-2.75"},
        {16777217.0f, "16777216"},
        {123456.789f, "123456.79"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numberText(doubleOfFloat(value)), text) << text;
    }
    EXPECT_TRUE(std::isnan(doubleOfFloat(std::numeric_limits<float>::quiet_NaN())));
}

// Whatever the float, the double stands for it exactly: narrowing it again gives the float back.
TEST(DoubleOfFloat, NarrowsBackToTheSameFloatForEveryBitPattern) {
    // The stride visits 65,552 patterns spread over the whole range. The counter has 64 bits
    // because a 32-bit one would wrap around before it could reach the limit.
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65521) { // a prime stride over all
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        // A NaN only has to stay a NaN, which the test above checks; its bits need not survive the
        // conversion.
        if (std::isnan(value)) {
            continue;
        }
        const auto back = static_cast<float>(doubleOfFloat(value));
        // Comparing bytes tells -0 from 0, which the == operator treats as equal.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << "bits " << pattern;
    }
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// Statistics read with enough digits to tell figures apart at every magnitude, and never a
// small value as zero.
TEST(StatisticTextTest, RoundsForReadingAtEveryMagnitude) {
    // Small figures keep four significant digits, larger ones up to three decimals, and trailing
    // zeros are dropped, so 0.99999 becomes "1". Of the two ties, -1.0625 is the telling one:
    // rounding half to even would give -1.062, whereas 1.9375 gives 1.938 either way.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1e-4, "0.0001"},
        {0.00012, "0.00012"},
        {0.000145, "0.000145"},
        {0.00026, "0.00026"},
        {0.123456, "0.1235"},
        {-0.5, "-0.5"},
        {0.99999, "1"},
        {1, "1"},
        {3.14159, "3.142"},
        {1.9375, "1.938"}, // half away from zero, as the window and SPSS round
        {-1.0625, "-1.063"},
        {2.5, "2.5"},
        {-1234567.0005, "-1234567.001"},
        {123456789012.0, "123456789012"},
        {123456789012.25, "123456789012.25"},
        {123456789013.0, "123456789013"},
        {9.9e14, "990000000000000"},
        {1e15, "1000000000000000"},
        {2000000000000001.0, "2000000000000001"}, // whole below 9e15: whole, as the cells show it
        {1500000000000000.5, "1.5e+15"},          // a fraction there: four significant digits
        {9e15, "9e+15"},
        {1.5e300, "1.5e+300"},
        {2e299 / 3 * 10, "6.667e+299"},
        {-1.23456789e20, "-1.235e+20"},
        {1.7976931348623157e308, "1.798e+308"},
        {1.2e-7, "1.2e-07"},
        {-2.34567e-9, "-2.346e-09"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(statisticText(value), text) << value;
    }
}

// Percentages round half away from zero, as SPSS and PSPP show them: 13 of 16 is 81.3.
TEST(StatisticTextTest, PercentagesRoundHalfAwayFromZero) {
    // 13 of 16 is exactly 81.25, which half to even would turn into 81.2. The double nearest 0.15
    // lies slightly below it, yet 0.2 is expected, so the tie has to be judged on the decimal
    // value and not on the stored bits.
    const std::pair<double, double> cases[] = {
        {100.0 * 13 / 16, 81.3}, {12.25, 12.3}, {0.05, 0.1},  {0.15, 0.2},
        {81.24, 81.2},           {100, 100},    {99.95, 100}, {100.0 / 3, 33.3},
    };
    for (const auto& [percent, shown] : cases) {
        EXPECT_EQ(roundedPercent(percent), shown) << percent;
    }
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// Each package's number formats, as it would show the value; what is no number format writes
// nothing.
TEST(NumberDisplay, WritesNumbersAsTheirFormatsSay) {
    struct Case {
        const char* format;
        FormatFamily family;
        double value;
        const char* shown; // nullptr: the format writes nothing
    };
    constexpr auto spss = FormatFamily::spssOrStata;
    constexpr auto sas = FormatFamily::sas;
    // The width does not limit or pad the text: COMMA10.2 yields 12 characters here. Only N and Z
    // fill up with zeros. Rounding can carry into a new digit, as when 99995 becomes 1.000E+05,
    // and a result of zero loses its minus sign. PCT just adds the percent sign to 12.5, while the
    // SAS PERCENT format first multiplies 0.125 by 100.
    const Case cases[] = {
        {"F8.2", spss, 1234.567, "1234.57"},
        {"F8.2", spss, 2.675, "2.68"}, // half away from zero on the decimal text
        {"F8.2", spss, -0.004, "0.00"},
        {"F8.0", spss, 999.5, "1000"},
        {"F8.2", spss, 999.995, "1000.00"},
        {"F8.3", spss, 0.0005, "0.001"},
        {"COMMA10.2", spss, 1234567.891, "1,234,567.89"},
        {"DOT10.2", spss, 1234.5, "1.234,50"},
        {"DOLLAR12.2", spss, 27345.481, "$27,345.48"},
        {"DOLLAR12.2", spss, -27345.481, "-$27,345.48"},
        {"PCT6.1", spss, 12.45, "12.5%"},
        {"N5", spss, 42, "00042"},
        {"E10.3", spss, 1234.5, "1.235E+03"},
        {"E10.3", spss, 99995, "1.000E+05"},
        {"E10.3", spss, 0.00012345, "1.235E-04"},
        {"DATE11", spss, 13929840000.0, nullptr},
        {"A8", spss, 1, nullptr},
        {"%9.2f", spss, 1234.567, "1234.57"},
        {"%9.2fc", spss, 1234.567, "1,234.57"},
        {"%-12.0fc", spss, 1234567.4, "1,234,567"},
        {"%10.3e", spss, 1234.5, "1.235e+03"},
        {"%9.0g", spss, 1234.567, "1234.567"},
        {"%9,2f", spss, 1234.567, "1234,57"},
        {"%td", spss, 23450, nullptr},
        {"%9s", spss, 1, nullptr},
        {"8.2", sas, 1234.567, "1234.57"},
        {"COMMA10.2", sas, 1234.567, "1,234.57"},
        {"COMMAX10.2", sas, 1234.567, "1.234,57"},
        {"DOLLAR12.2", sas, 0.5, "$0.50"},
        {"PERCENT8.1", sas, 0.125, "12.5%"},
        {"Z5.", sas, 42, "00042"},
        {"BEST12.", sas, 1234.567, "1234.567"},
        {"DATE9.", sas, 23450, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, because the function appends to what is already there.
        std::string shown;
        const bool wrote =
            appendFormattedNumber(c.value, numberDisplayOf(c.format, c.family), shown);
        if (c.shown == nullptr) {
            EXPECT_FALSE(wrote) << c.format << ": " << shown;
        } else {
            EXPECT_EQ(shown, c.shown) << c.format << " of " << c.value;
        }
    }
}

} // namespace
} // namespace lumetra
