#include "LumetraCore/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace lumetra {
namespace {

struct NumberCase {
    double value;
    const char* text;

    friend void PrintTo(const NumberCase& example, std::ostream* out) { *out << example.text; }
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, FollowsTheOneNumberToTextRule) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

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
                      NumberCase{static_cast<double>(0.1f), "0.10000000149011612"},
                      NumberCase{std::numeric_limits<double>::denorm_min(), "5e-324"},
                      NumberCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                      NumberCase{std::numeric_limits<double>::infinity(), "inf"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "-inf"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), "nan"}));

TEST(NumberText, ShortestFormReadsBackBitForBit) {
    for (double value : {0.1, 1.0 / 3.0, 123456.789, 2.2250738585072014e-308, 4.35e-7, 1e23}) {
        EXPECT_EQ(std::stod(numberText(value)), value) << numberText(value);
    }
}

} // namespace
} // namespace lumetra
