/*
 * Checks how a Cell, holding a number, text or a missing code, compares and displays itself, and
 * how a Variable uses such cells to decide what counts as missing or numeric. The missing rules
 * run as a table: each MissingCase supplies ranges and a cell, withRanges wraps the ranges in a
 * Variable, and one parameterised test compares isMissing with the expected answer.
 */
#include "LumetraCore/model/Cell.h"

#include "LumetraCore/model/Variable.h"

#include <cmath>
#include <gtest/gtest.h>

namespace lumetra {
namespace {

TEST(Cell, EqualityComparesCaseAndPayload) {
    // Numbers follow IEEE comparison: the two zeros are equal, and NaN differs even from itself.
    EXPECT_EQ(Cell::number(0.0), Cell::number(-0.0));
    EXPECT_NE(Cell::number(NAN), Cell::number(NAN));
    EXPECT_NE(Cell::text("."), Cell::missing("."));
    EXPECT_NE(Cell::number(1), Cell::text("1"));
    // Both strings spell é, one as a single code point and the other as e plus a combining accent,
    // so text equality has to see past the bytes.
    EXPECT_EQ(Cell::text("\xC3\xA9"), Cell::text("e\xCC\x81"));
    EXPECT_EQ(Cell::missing(".a"), Cell::missing(".a"));
    EXPECT_NE(Cell::missing(".a"), Cell::missing(".b"));
}

TEST(Cell, DisplayTextAndNumberValue) {
    EXPECT_EQ(Cell::text("").displayText(), "");
    EXPECT_EQ(Cell::missing(".").displayText(), ".");
    // The sign of zero survives in the display text although equality ignores it.
    EXPECT_EQ(Cell::number(-0.0).displayText(), "-0");
    EXPECT_EQ(Cell::number(2.5).numberValue(), 2.5);
    EXPECT_EQ(Cell::text("2.5").numberValue(), std::nullopt);
    EXPECT_EQ(Cell::missing(".").numberValue(), std::nullopt);
}

Variable withRanges(std::vector<MissingRange> ranges) {
    Variable variable{"v", "", "Float64", "F8.2", {}, std::move(ranges)};
    return variable;
}

struct MissingCase {
    const char* description;
    std::vector<MissingRange> ranges;
    Cell cell;
    bool missing;

    // GoogleTest finds this by argument lookup; without it, a failing parameter would be printed
    // as raw bytes.
    friend void PrintTo(const MissingCase& example, std::ostream* out) {
        *out << example.description;
    }
};

class VariableIsMissingTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(VariableIsMissingTest, Decides) {
    EXPECT_EQ(withRanges(GetParam().ranges).isMissing(GetParam().cell), GetParam().missing)
        << GetParam().description;
}

const MissingRange eightToNine{Cell::number(8), Cell::number(9)};
const MissingRange textNA{Cell::text("NA"), Cell::text("NA")};

// A text cell is compared with the bounds' texts, not as a number: "8" lies between "8" and "9",
// while "90" sorts after "9" and falls outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariableIsMissingTest,
    ::testing::Values(
        MissingCase{"system missing without ranges", {}, Cell::missing("."), true},
        MissingCase{"tagged missing without ranges", {}, Cell::missing(".z"), true},
        MissingCase{"number without ranges", {}, Cell::number(9), false},
        MissingCase{"lower bound is inclusive", {eightToNine}, Cell::number(8), true},
        MissingCase{"inside the range", {eightToNine}, Cell::number(8.5), true},
        MissingCase{"upper bound is inclusive", {eightToNine}, Cell::number(9), true},
        MissingCase{"just above the range", {eightToNine}, Cell::number(9.000001), false},
        MissingCase{"text between the bounds' texts", {eightToNine}, Cell::text("8"), true},
        MissingCase{"text after the upper bound's text", {eightToNine}, Cell::text("90"), false},
        MissingCase{"a missing-cell bound never matches numbers",
                    {{Cell::missing("."), Cell::number(5)}},
                    Cell::number(3),
                    false},
        MissingCase{"text range matches itself", {textNA}, Cell::text("NA"), true},
        MissingCase{"text range is case-sensitive", {textNA}, Cell::text("na"), false},
        MissingCase{"later range matches",
                    {eightToNine, {Cell::number(99), Cell::number(99)}},
                    Cell::number(99),
                    true}));

TEST(Variable, TextKindIsTheOnlyNonNumericKind) {
    Variable variable;
    // "Unknown" counts as numeric too, so a kind is text only when it is exactly "String".
    for (const char* kind : {"Int8", "Int16", "Int32", "Float32", "Float64", "Unknown"}) {
        variable.kind = kind;
        EXPECT_TRUE(variable.isNumeric()) << kind;
    }
    variable.kind = "String";
    EXPECT_FALSE(variable.isNumeric());
}

} // namespace
} // namespace lumetra
