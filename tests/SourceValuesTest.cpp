#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/table/DataTable.h"
#include "TestSupport.h"
#include "helper/StataLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace lumetra {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

MissingRange range(double lo, double hi) {
    return {Cell::number(lo), Cell::number(hi)};
}

// SPSS's LO THRU x and x THRU HI reach us as infinite bounds; such files are common in surveys.
class OpenRangeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenRangeTest, OpenAndAreHonoured) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    const auto& variables = table->variables();
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables[0].ranges, std::vector<MissingRange>{range(-infinity, 0)});
    EXPECT_EQ(variables[1].ranges, std::vector<MissingRange>{range(8, infinity)});
    EXPECT_EQ(variables[2].ranges,
              (std::vector<MissingRange>{range(-infinity, 150), range(999, 999)}));
    EXPECT_EQ(variables[0].ranges[0].lo.displayText(), "-inf");

    // low: -5 and 0 are missing; high: 8 and 1e9; both: 100 and 999.
    const std::size_t columns[] = {0, 1, 2};
    auto summaries = table->summaries(columns);
    EXPECT_EQ(summaries[0].n, 2);
    EXPECT_EQ(summaries[0].mean, 3.5);
    EXPECT_EQ(summaries[1].max, 7);
    EXPECT_EQ(summaries[2].min, 151);
    EXPECT_EQ(summaries[2].max, 500);
}

// JSON has no infinity: documents written for others carry SPSS's own LOWEST and HIGHEST.
TEST_P(OpenRangeTest, ExportAsTheLargestFiniteNumbers) {
    auto table = DataTable::open(testing::fixture(GetParam()));
    testing::ScratchDirectory folder;
    TableExport::write(*table, TableFormat::json, folder / "out.json");
    const std::string json = testing::readFile(folder / "out.json");
    EXPECT_NE(json.find(R"([[{"number":{"_0":-1.7976931348623157e+308}},{"number":{"_0":0}}]])"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"([{"number":{"_0":8}},{"number":{"_0":1.7976931348623157e+308}}])"),
              std::string::npos);
    TableExport::write(*table, TableFormat::xlsx, folder / "out.xlsx");
}

INSTANTIATE_TEST_SUITE_P(Files, OpenRangeTest,
                         ::testing::Values("open-ranges.sav", "open-ranges.zsav"));

// Stata floats carry the number the user typed (5.1), not its binary neighbour widened to
// 5.099999904632568; doubles keep every digit.
TEST(StataFloats, AreTheirShortestText) {
    auto table = DataTable::open(testing::fixture("floats.dta"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"5.1", "5.099999904632568"},
        {"0.1", "0.10000000149011612"},
        {"16777216", "16777216"},
        {"-3.4028235e+38", "-3.4028234663852886e+38"},
        {"1.1754944e-38", "1.1754943508222875e-38"},
        {"123456.79", "123456.7890625"},
    };
    ASSERT_EQ(table->rowCount(), static_cast<std::int64_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto row = table->row(static_cast<std::int64_t>(i));
        EXPECT_EQ(row.at(0).displayText(), expected[i].first);
        EXPECT_EQ(row.at(1).displayText(), expected[i].second);
    }
    EXPECT_EQ(table->variables()[0].kind, "Float32");
    EXPECT_EQ(table->summary(0).min, -3.4028235e38);
}

// Streaming writers leave an SPSS file's row count as -1; every row is still there to read.
TEST(UnknownRowCount, EveryRowIsRead) {
    auto known = DataTable::open(testing::fixture("mixed-plain.sav"));
    for (const char* name : {"unknown-count.sav", "unknown-count-rows.sav"}) {
        auto table = DataTable::open(testing::fixture(name));
        ASSERT_EQ(table->rowCount(), known->rowCount()) << name;
        for (std::int64_t i = 0; i < table->rowCount(); ++i) {
            EXPECT_EQ(table->row(i), known->row(i)) << name << " row " << i;
        }
    }
}

// Format 119 strL cells: Stata (and pandas) spell a reference as 3 + 5 bytes, ReadStat's writer as
// 2 + 6. Both open with every long text in its own cell.
TEST(Stata119LongTexts, OpenInEitherReferenceLayout) {
    auto readStatLayout = DataTable::open(testing::fixture("mixed-119.dta"));
    auto stataLayout = DataTable::open(testing::fixture("stata-layout-119.dta"));
    ASSERT_EQ(stataLayout->rowCount(), 3);
    for (std::int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stataLayout->row(i), readStatLayout->row(i)) << "row " << i;
    }
    EXPECT_EQ(stataLayout->row(0).at(6), Cell::text(std::string(3000, 'x') + " end"));
}

TEST(Stata119LongTexts, ReferencesRoundTripInBothLayoutsAndByteOrders) {
    const std::pair<std::uint32_t, std::uint64_t> keys[] = {
        {1, 1}, {7, 256}, {65535, 1}, {65536, 2}, {16777215, 1099511627775ull}};
    for (bool bigEndian : {false, true}) {
        for (const auto& [variable, observation] : keys) {
            const auto packed = helper::encodeReference(variable, observation, 3, bigEndian);
            EXPECT_EQ(helper::decodeReference(packed, 3, bigEndian),
                      std::pair(variable, observation));
        }
        EXPECT_EQ(
            helper::decodeReference(helper::encodeReference(7, 1, 2, bigEndian), 2, bigEndian),
            std::pair(std::uint32_t{7}, std::uint64_t{1}));
    }
    // What ReadStat reads from Stata's spelling of (7, 1): the key its lookup will use.
    EXPECT_EQ(helper::decodeReference(helper::encodeReference(7, 1, 3, false), 2, false),
              std::pair(std::uint32_t{7}, std::uint64_t{256}));
}

} // namespace
} // namespace lumetra
