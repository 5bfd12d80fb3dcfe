/*
 * Checks how columns of numbers, dates and texts are summed up as histograms and bars. Two tests
 * hand values to histogramOf in ascending order, one of them with weights; the other two build a
 * small table in a scratch folder and read each distribution out of its statistics. The expected
 * counts follow from the loops that fill the columns, so changing a loop's length or modulus
 * changes the numbers below it.
 */
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/Histogram.h"
#include "SmallTables.h"

#include <gtest/gtest.h>
#include <numeric>

namespace lumetra {
namespace {

using Binning = Distribution::Binning;

// The result of dateValue is dereferenced at once, so each text must be a date it can read. The
// order is kept, and Case::sorted needs the texts earliest first.
std::vector<double> spssDates(const std::vector<std::string>& texts) {
    std::vector<double> values;
    for (const std::string& text : texts) {
        values.push_back(*dateValue(text, {DateDisplay::Kind::spssDate}));
    }
    return values;
}

std::vector<double> range(double from, double to, double step = 1) {
    std::vector<double> values;
    for (double x = from; x <= to + step / 2; x += step) {
        values.push_back(x);
    }
    return values;
}

// How a histogram's bins came out: the rule, the bins' names first and last, and every value
// counted once.
TEST(Distribution, BinsFollowTheRuleOnNiceEdges) {
    struct Case {
        const char* what;
        std::vector<double> sorted;
        DateDisplay dates;
        Binning binning;
        std::size_t bins;
        std::string firstName;
        std::string lastName;
    };
    // The middle half of these values spans about 500, so the Freedman–Diaconis width is 2 × 500 /
    // ∛1001, about 100. Reaching 1000000 that way would take some 10000 bins; the case expects 50
    // bins of 20000 instead.
    std::vector<double> tail = range(1, 1000);
    tail.push_back(1e6);
    std::vector<double> twoValues(50, 0.0);
    twoValues.insert(twoValues.end(), 50, 1.0);
    // With 0.5 four times and 2.5 once the quartiles coincide, so a Freedman–Diaconis width would
    // be 0; Sturges gives log2(5) + 1, rounded up to 4 bins of 0.5. For 1 to 100 the width is
    // about 21, widened to 25. Date bins run on through empty periods: three dates from 2019 to
    // 2026 make 8 years, and the Mondays from 2026-02-23 to 2026-05-25 make 14 weeks.
    const Case cases[] = {
        {"a constant column", {5, 5, 5}, {}, Binning::single, 1, "5", "5"},
        {"two whole values: a bin each", twoValues, {}, Binning::freedmanDiaconis, 2, "0", "1"},
        {"two fractions of a constant spread",
         {0.5, 0.5, 0.5, 0.5, 2.5},
         {},
         Binning::sturges,
         4,
         "0.5 \u2013 1",
         "2 \u2013 2.5"},
        {"whole numbers 1 to 100",
         range(1, 100),
         {},
         Binning::freedmanDiaconis,
         4,
         "0 \u2013 25",
         "75 \u2013 100"},
        {"hundredths, whose edges read as typed",
         range(0.3, 0.99, 0.01),
         {},
         Binning::freedmanDiaconis,
         4,
         "0.2 \u2013 0.4",
         "0.8 \u2013 1"},
        {"a long tail, widened to fit",
         tail,
         {},
         Binning::freedmanDiaconis,
         50,
         "0 \u2013 20000",
         "980000 \u2013 1000000"},
        {"dates across years",
         spssDates({"2019-06-01", "2021-02-10", "2026-03-01"}),
         {DateDisplay::Kind::spssDate},
         Binning::years,
         8,
         "2019",
         "2026"},
        {"dates within months",
         spssDates({"2026-01-15", "2026-04-30", "2026-09-20"}),
         {DateDisplay::Kind::spssDate},
         Binning::months,
         9,
         "2026-01",
         "2026-09"},
        {"dates within weeks, from their Mondays",
         spssDates({"2026-03-01", "2026-04-14", "2026-05-28"}),
         {DateDisplay::Kind::spssDate},
         Binning::weeks,
         14,
         "2026-02-23",
         "2026-05-25"},
        {"dates within days",
         spssDates({"2026-04-07", "2026-04-09", "2026-04-20"}),
         {DateDisplay::Kind::spssDate},
         Binning::days,
         14,
         "2026-04-07",
         "2026-04-20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Histogram histogram = histogramOf(c.sorted, {}, c.dates);
        EXPECT_EQ(histogram.binning, c.binning);
        // front() and back() below need at least one bin, so a wrong count ends the test here.
        ASSERT_EQ(histogram.bins.size(), c.bins);
        EXPECT_EQ(histogram.bins.front().name, c.firstName);
        EXPECT_EQ(histogram.bins.back().name, c.lastName);
        const std::int64_t counted = std::accumulate(
            histogram.bins.begin(), histogram.bins.end(), std::int64_t{0},
            [](std::int64_t sum, const DistributionBar& bin) { return sum + bin.rows; });
        EXPECT_EQ(counted, std::ssize(c.sorted));
        EXPECT_LE(histogram.bins.size(), maxHistogramBins);
    }
    EXPECT_TRUE(histogramOf({}, {}).bins.empty());
}

TEST(Distribution, WeightsAreWhatBinsHold) {
    // The second list weighs the values one by one: 2 + 0.5 + 1 + 0 = 3.5.
    const Histogram histogram = histogramOf({1, 2, 50, 99}, {2, 0.5, 1, 0});
    double amount = 0;
    std::int64_t rows = 0;
    for (const DistributionBar& bin : histogram.bins) {
        amount += bin.amount;
        rows += bin.rows;
    }
    EXPECT_DOUBLE_EQ(amount, 3.5);
    EXPECT_EQ(rows, 3); // the row that weighs nothing stands in no bar
}

// Through a real table: what each kind of variable is drawn as, and missing values apart.
TEST(Distribution, EachKindOfVariableIsDrawnAsItsUsersReadIt) {
    testing::ScratchDirectory folder;
    std::vector<Cell> scale;
    std::vector<Cell> labelled;
    std::vector<Cell> texts;
    std::vector<Cell> empty;
    // Rows 0, 50, 100 and 150 leave income with 4 missing cells and 196 valid ones. There are 29
    // multiples of 7 below 200, the rows where agree holds 9. Twenty texts occur ten times each,
    // so twelve bars leave 8 texts and 80 rows to the others.
    for (int i = 0; i < 200; ++i) {
        scale.push_back(i % 50 == 0 ? Cell::missing(".") : Cell::number(i * 1.5));
        labelled.push_back(Cell::number(i % 7 == 0 ? 9 : 1 + i % 2)); // 9 = "Refused"
        std::string text = "t";
        text += std::to_string(i % 20);
        texts.push_back(Cell::text(text));
        empty.push_back(Cell::missing("."));
    }
    // The 9 is a number with a label, but the range 9 to 9 declares it missing, so it must be
    // counted there and get no bar.
    auto table =
        testing::makeTable(folder, {{"income", scale},
                                    {"agree",
                                     labelled,
                                     false,
                                     {{9, 9}},
                                     {{1, "Yes"}, {2, "No"}, {3, "Unsure"}, {9, "Refused"}}},
                                    {"city", texts, true},
                                    {"nothing", empty}});
    const std::size_t columns[] = {0, 1, 2, 3};
    const auto statistics = table->statistics(columns);

    const Distribution& income = statistics[0].distribution;
    EXPECT_EQ(income.shape, Distribution::Shape::histogram);
    ASSERT_EQ(income.missing.size(), 1u);
    EXPECT_EQ(income.missing[0].name, ".");
    EXPECT_EQ(income.missing[0].rows, 4);
    EXPECT_DOUBLE_EQ(income.validAmount(), 196);

    const Distribution& agree = statistics[1].distribution;
    EXPECT_EQ(agree.shape, Distribution::Shape::categories);
    ASSERT_EQ(agree.bars.size(), 3u); // "Unsure" never occurs and still stands
    EXPECT_EQ(agree.bars[0].name, "Yes");
    EXPECT_EQ(agree.bars[2].name, "Unsure");
    EXPECT_EQ(agree.bars[2].rows, 0);
    ASSERT_EQ(agree.missing.size(), 1u);
    EXPECT_EQ(agree.missing[0].name, "Refused");
    EXPECT_EQ(agree.missing[0].status, FrequencyRow::Status::userMissing);
    EXPECT_EQ(agree.missing[0].rows, 29);

    const Distribution& city = statistics[2].distribution;
    EXPECT_EQ(city.shape, Distribution::Shape::categories);
    // The texts are all equally frequent, so which twelve get a bar is left open.
    ASSERT_EQ(city.bars.size(), 13u); // twelve texts and the others
    EXPECT_EQ(city.bars.back().name, "others");
    EXPECT_EQ(city.otherValues, 8);
    EXPECT_EQ(city.bars.back().rows, 80);

    const Distribution& nothing = statistics[3].distribution;
    EXPECT_EQ(nothing.shape, Distribution::Shape::none);
    ASSERT_EQ(nothing.missing.size(), 1u);
    EXPECT_EQ(nothing.missing[0].rows, 200);
}

// A text column of more distinct texts than a frequency table lists still shows its most
// frequent ones.
TEST(Distribution, ManyTextsShowTheMostFrequentTwelve) {
    testing::ScratchDirectory folder;
    std::vector<Cell> some;
    for (int i = 0; i < 1200; ++i) {
        std::string text = "x";
        text += std::to_string(i % 1100); // x0 … x99 twice, the rest once
        some.push_back(Cell::text(text));
    }
    auto table = testing::makeTable(folder, {{"answer", some, true}});
    const std::size_t columns[] = {0};
    const VariableStatistics statistics = table->statistics(columns).front();
    EXPECT_TRUE(statistics.frequencies.tooManyValues);
    const Distribution& answers = statistics.distribution;
    ASSERT_EQ(answers.bars.size(), 13u);
    EXPECT_EQ(answers.bars.front().rows, 2);
    EXPECT_EQ(answers.bars.back().name, "others");
    std::int64_t rows = 0;
    for (const DistributionBar& bar : answers.bars) {
        rows += bar.rows;
    }
    EXPECT_EQ(rows, 1200);
    // A hundred texts tie at two rows for the twelve bars. Those hold 24 rows, which leaves 1176
    // rows and 1088 texts to the others.
    EXPECT_EQ(answers.bars.back().rows, 1200 - 12 * 2);
    EXPECT_EQ(answers.otherValues, 1100 - 12);
}

} // namespace
} // namespace lumetra
