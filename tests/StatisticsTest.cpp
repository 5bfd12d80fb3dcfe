#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/SummaryAccumulator.h"
#include "SmallTables.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <stop_token>

namespace lumetra {
namespace {

using testing::ColumnSpec;

std::vector<Cell> numbers(std::initializer_list<double> values) {
    std::vector<Cell> cells;
    for (double value : values) {
        cells.push_back(Cell::number(value));
    }
    return cells;
}

Summary summaryOf(std::vector<Cell> cells, std::vector<std::pair<double, double>> ranges = {}) {
    // Declared before the table, so it is destroyed after it and the folder outlives any use the
    // table makes of it.
    testing::ScratchDirectory folder;
    auto table = testing::makeTable(folder, {{"x", std::move(cells), false, std::move(ranges)}});
    return table->summary(0);
}

// Each case's median as PSPP's FREQUENCIES /STATISTICS=MEDIAN gives it under WEIGHT BY.
TEST(Statistics, TheWeightedMedianIsPspps) {
    struct Case {
        std::vector<double> values; // in order
        std::vector<double> weights;
        double median;
    };
    const Case cases[] = {
        {{29, 34, 38, 51, 62}, {2, 1.5, 3, 0.5, 1}, 38}, // the middle inside 38's weight
        {{1, 2, 3}, {0.5, 0.5, 0.5}, 1.25},              // fractional weights
        {{1, 2, 3, 4}, {1, 1, 1, 1}, 2.5},               // weights of 1: the plain median
        {{5, 5, 7, 9}, {1, 2, 1, 1}, 5},                 // ties
        {{10, 20}, {1.5, 1.5}, 10},
        {{1, 2, 3, 4}, {0.7, 1.3, 2, 0.25}, 2.625}, // between two values
        {{1, 2}, {0.3, 0.2}, 0.75},                 // weights below one in all
        {{1, 2, 3}, {2.5, 0.5, 1}, 1.5},
        {{1, 2, 3, 4, 5}, {1, 1, 1, 1, 1.5}, 3.25},
    };
    for (const Case& c : cases) {
        double total = 0;
        for (double weight : c.weights) {
            total += weight;
        }
        EXPECT_DOUBLE_EQ(weightedMedian(c.values, c.weights, total), c.median) << c.median;
    }
}

// PSPP's median walks the frequency table, where a value held only by rows without a usable
// weight stands with a count of 0: between 3 and the next value, the median lies toward 4.
TEST(Statistics, TheWeightedMedianWalksValuesOfNoUsableWeightAsPsppDoes) {
    SummaryAccumulator accumulator;
    const std::pair<double, double> weighted[] = {{1, 0.5}, {2, 1.5},  {6, 2.25}, {7, 0.25},
                                                  {2, 1},   {8, 0.75}, {3, 1.25}};
    for (const auto& [value, weight] : weighted) {
        accumulator.add(value, weight);
    }
    for (double value : {3.0, 4.0, 5.0, 9.0}) {
        accumulator.skipUnweighted(value);
    }
    accumulator.skipUnweighted(); // a missing value
    const Summary summary = accumulator.result();
    EXPECT_DOUBLE_EQ(*summary.median, 3.25); // PSPP's FREQUENCIES /STATISTICS=MEDIAN
    EXPECT_EQ(summary.min, 1);               // the others leave such values out
    EXPECT_EQ(summary.max, 8);
    EXPECT_EQ(summary.n, 7);
    EXPECT_EQ(summary.rowsWithoutWeight, 5);
}

TEST(Statistics, TwoNumbers) {
    Summary summary = summaryOf(numbers({1, 2}));
    EXPECT_EQ(summary.n, 2);
    EXPECT_EQ(summary.mean, 1.5);
    // The divisor is n - 1: (0.25 + 0.25) / 1 = 0.5, whose root is 0.7071. Dividing by n would
    // give 0.5 here.
    EXPECT_EQ(summary.sd, 0.7071067811865476);
    EXPECT_EQ(summary.median, 1.5);
    EXPECT_EQ(summary.min, 1);
    EXPECT_EQ(summary.max, 2);
}

TEST(Statistics, EightNumbersInAnyOrder) {
    Summary summary = summaryOf(numbers({5, 9, 2, 4, 7, 4, 5, 4}));
    // The fields are n, mean, deviation, minimum, median, maximum. The squared deviations from 5
    // add up to 32, and the root of 32 / 7 is 2.138; the two middle values in sorted order are 4
    // and 5, hence 4.5.
    EXPECT_EQ(summary, (Summary{8, 5.0, 2.138089935299395, 2.0, 4.5, 9.0}));
}

TEST(Statistics, OneNumberHasNoStandardDeviation) {
    EXPECT_EQ(summaryOf(numbers({-3.5})), (Summary{1, -3.5, std::nullopt, -3.5, -3.5, -3.5}));
}

TEST(Statistics, MissingValuesAreLeftOut) {
    // 9 is user-missing by its range (bounds inclusive); "." never counts.
    std::vector<Cell> cells = numbers({1, 2, 9});
    cells.push_back(Cell::missing("."));
    Summary summary = summaryOf(cells, {{9, 9}});
    EXPECT_EQ(summary.n, 2);
    EXPECT_EQ(summary.max, 2);

    // Both bounds and the fraction between them are missing, which leaves only 10.
    EXPECT_EQ(summaryOf(numbers({8, 8.5, 9, 10}), {{8, 9}}).n, 1);
}

TEST(Statistics, NothingValidGivesOnlyACountOfZero) {
    EXPECT_EQ(summaryOf({Cell::missing("."), Cell::missing(".")}), Summary{});
    testing::ScratchDirectory folder;
    // The text "1" reads like a number but must not be counted as one.
    auto texts = testing::makeTable(folder, {{"t", {Cell::text("a"), Cell::text("1")}, true}});
    EXPECT_EQ(texts->summary(0), Summary{});
    auto noRows = DataTable::open(testing::fixture("no-rows.sav"));
    ASSERT_EQ(noRows->rowCount(), 0);
    EXPECT_EQ(noRows->summary(0), Summary{});
}

// The running update keeps its accuracy where the textbook sum of squares cancels away:
// the same four spreads on a huge offset must give the same standard deviation.
TEST(Statistics, LargeOffsetSmallSpreadStaysAccurate) {
    // The deviations from the mean are -6, -3, 3 and 6; their squares add up to 90, and 90 / 3 =
    // 30.
    Summary shifted = summaryOf(numbers({1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}));
    EXPECT_EQ(shifted.mean, 1e9 + 10);
    ASSERT_TRUE(shifted.sd.has_value());
    EXPECT_NEAR(*shifted.sd, std::sqrt(30.0), 1e-9);

    double sum = 0, sumOfSquares = 0;
    for (double x : {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}) {
        sum += x;
        sumOfSquares += x * x;
    }
    double naive = std::sqrt((sumOfSquares - sum * sum / 4) / 3);
    // Near 1e18 doubles lie 128 apart, so the 90 that matters is lost in rounding. The negated
    // comparison also accepts NaN, which a negative difference under the root would give.
    EXPECT_FALSE(std::fabs(naive - std::sqrt(30.0)) < 1e-3)
        << "the fixture no longer shows the fault";
}

TEST(Statistics, HugeMagnitudesGiveAFiniteStandardDeviation) {
    // Squared, these deviations overflow; their standard deviation does not.
    Summary summary = summaryOf(numbers({-1.5e300, 1.5e300}));
    ASSERT_TRUE(summary.sd.has_value());
    EXPECT_DOUBLE_EQ(*summary.sd, 1.5e300 * std::sqrt(2.0));
    EXPECT_EQ(summary.mean, 0);
}

TEST(Statistics, SeveralColumnsInOnePassMatchOneByOne) {
    testing::ScratchDirectory folder;
    auto table = testing::makeTable(folder, {{"a", numbers({1, 2, 3})},
                                             {"b", numbers({9, 8, 7}), false, {{8, 8}}},
                                             {"c", numbers({0.5, 0.25, 0.125})}});
    // Deliberately not in table order: results must follow the request, so summaries[2] belongs to
    // "b", where 8 is missing and two values remain.
    const std::size_t columns[] = {2, 0, 1};
    auto summaries = table->summaries(columns);
    ASSERT_EQ(summaries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(summaries[i], table->summary(columns[i])) << i;
    }
    EXPECT_EQ(summaries[2].n, 2);
}

TEST(Statistics, CancelledBeforeTheCallReadsNothing) {
    std::stop_source stop;
    stop.request_stop();
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    EXPECT_THROW(table->summary(0, stop.get_token()), OperationCancelled);
    // With no rows there is no point at which to notice.
    auto empty = DataTable::open(testing::fixture("no-rows.sav"));
    EXPECT_EQ(empty->summary(0, stop.get_token()), Summary{});
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// The quartiles and the median are selected, each in its part of the values: for every count
// of values, they are R's type 7 of the sorted values.
TEST(Statistics, QuartilesAreThoseOfTheSortedValues) {
    for (std::size_t n = 1; n <= 40; ++n) {
        std::vector<double> values;
        for (std::size_t i = 0; i < n; ++i) {
            values.push_back(static_cast<double>((i * 37 + 11) % 23) +
                             0.5 * static_cast<double>(i % 3));
        }
        SummaryAccumulator accumulator;
        for (const double value : values) {
            accumulator.add(value);
        }
        const Summary summary = accumulator.result();
        std::sort(values.begin(), values.end());
        const auto type7 = [&](double p) {
            const double rank = static_cast<double>(n - 1) * p;
            const auto below = static_cast<std::size_t>(rank);
            const double share = rank - static_cast<double>(below);
            return below + 1 < n ? (1 - share) * values[below] + share * values[below + 1]
                                 : values[below];
        };
        EXPECT_DOUBLE_EQ(*accumulator.lowerQuartile(), type7(0.25)) << n;
        EXPECT_DOUBLE_EQ(*summary.median, type7(0.5)) << n;
        EXPECT_DOUBLE_EQ(*accumulator.upperQuartile(), type7(0.75)) << n;
    }
}

} // namespace
} // namespace lumetra
