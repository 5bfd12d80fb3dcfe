/*
 * Decides how one variable's values are drawn and builds the bars: a bar for each category, the
 * most frequent texts with the rest folded together, or a histogram. distributionOf fills in the
 * missing values and quartiles first, then tries the forms in turn. categoryBars may decline when
 * there are too many bars, and control then falls through to frequent texts for a text variable or
 * to a histogram for a numeric one. Where nothing can be drawn, a note says why.
 */
#include "LumetraCore/table/VariableDistribution.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/table/Histogram.h"
#include "OrvoKit/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace lumetra {

namespace {

using Status = FrequencyRow::Status;

// Few enough distinct values, without a measure, to be told apart one by one.
constexpr std::size_t fewValues = 12;

// A weighted row that has no weighted count draws as 0, not as its plain count.
double amountOf(const FrequencyRow& row, bool weighted) {
    return weighted ? row.weightedCount.value_or(0) : static_cast<double>(row.count);
}

DistributionBar barOf(const FrequencyRow& row, bool weighted) {
    DistributionBar bar;
    // A name is drawn on one line: a tab or a line break in it shows as its code, as the grid
    // shows it, and an empty text is said to be one.
    bar.name = orvo::printableText(row.label.empty() ? row.value.displayText() : row.label);
    if (bar.name.empty()) {
        bar.name = "(empty)";
    }
    bar.value = row.value;
    bar.status = row.status;
    bar.rows = row.count;
    bar.amount = amountOf(row, weighted);
    // A single number is a bar without width, its lower and upper edge both the value; a text
    // leaves the edges as they were.
    if (auto number = row.value.numberValue()) {
        bar.lower = bar.upper = *number;
    }
    return bar;
}

// The whole key must be a number: "12" gives 12, while "12a" and an empty key give nullopt.
std::optional<double> numberOfKey(const std::string& key) {
    double value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size()) {
        return std::nullopt;
    }
    return value;
}

// Counts the distinct valid values, one row of the frequencies each, not the cases that hold them.
std::size_t validRowsOf(const Frequencies& frequencies) {
    return static_cast<std::size_t>(
        std::count_if(frequencies.rows.begin(), frequencies.rows.end(),
                      [](const FrequencyRow& row) { return row.status == Status::valid; }));
}

// Labels on missing codes alone don't make a variable categorical: at least one must name a value
// that counts as valid.
bool hasValidLabels(const Variable& variable) {
    return std::any_of(variable.labels.begin(), variable.labels.end(), [&](const auto& entry) {
        if (!variable.isNumeric()) {
            return !variable.isMissing(Cell::text(entry.first));
        }
        auto number = numberOfKey(entry.first);
        return number && !variable.isMissing(Cell::number(*number));
    });
}

// The valid values as bars in value order, with the labelled values that never occur beside
// them; nullopt when that makes more bars than a chart can show.
std::optional<std::vector<DistributionBar>> categoryBars(const DistributionInput& input) {
    const Variable& variable = input.variable;
    std::vector<DistributionBar> bars;
    // Texts of the values that occur, compared with the label keys below so that a labelled value
    // doesn't get a second bar.
    std::set<std::string> present;
    for (const FrequencyRow& row : input.frequencies.rows) {
        if (row.status == Status::valid) {
            bars.push_back(barOf(row, input.weighted));
            present.insert(row.value.displayText());
        }
    }
    // With more labels than a chart has bars, unused ones are not added, and the values that do
    // occur may still fit.
    if (variable.labels.size() <= maxCategoryBars) {
        for (const auto& [key, label] : variable.labels) {
            if (present.contains(key)) {
                continue;
            }
            FrequencyRow never;
            never.label = label;
            if (variable.isNumeric()) {
                auto number = numberOfKey(key);
                if (!number) {
                    continue; // a label of a missing code such as Stata's .a
                }
                never.value = Cell::number(*number);
            } else {
                never.value = Cell::text(key);
            }
            if (variable.isMissing(never.value)) {
                continue;
            }
            never.weightedCount = 0;
            bars.push_back(barOf(never, input.weighted));
        }
    }
    // Tested after the unused labels joined, so they count toward the limit too.
    if (bars.size() > maxCategoryBars) {
        return std::nullopt;
    }
    // Numbers compare as numbers, so 2 comes before 10; as texts they could stand the other way
    // round.
    std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
        auto x = a.value.numberValue();
        auto y = b.value.numberValue();
        if (x && y) {
            return *x < *y;
        }
        return compareCanonically(a.value.displayText(), b.value.displayText()) < 0;
    });
    return bars;
}

// The most frequent texts, the rest folded into "others".
std::vector<DistributionBar> frequentTexts(const DistributionInput& input,
                                           std::int64_t& otherValues) {
    std::vector<DistributionBar> bars;
    // The separate list of texts stands in only when the frequencies gave up on too many values
    // and the caller supplied one.
    const std::vector<FrequencyRow>& rows =
        input.frequencies.tooManyValues && input.manyTexts != nullptr ? *input.manyTexts
                                                                      : input.frequencies.rows;
    for (const FrequencyRow& row : rows) {
        if (row.status == Status::valid) {
            bars.push_back(barOf(row, input.weighted));
        }
    }
    // The most frequent first; equal ones by their text, so that the order is always the same.
    std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
        return a.amount != b.amount ? a.amount > b.amount : compareCanonically(a.name, b.name) < 0;
    });
    // One text over the limit keeps its own bar, since "others" would take just as much room. With
    // shownTexts + 2 texts, the last two are folded and otherValues is 2.
    if (bars.size() > shownTexts + 1) {
        DistributionBar others;
        others.name = "others";
        for (std::size_t i = shownTexts; i < bars.size(); ++i) {
            others.rows += bars[i].rows;
            others.amount += bars[i].amount;
        }
        // Taken before the resize, which drops the bars being counted.
        otherValues = static_cast<std::int64_t>(bars.size() - shownTexts);
        bars.resize(shownTexts);
        bars.push_back(std::move(others));
    }
    return bars;
}

} // namespace

Distribution distributionOf(const DistributionInput& input) {
    const Variable& variable = input.variable;
    Distribution distribution;
    distribution.weighted = input.weighted;
    // Done before any return below, so a column with no valid value still shows its missing ones.
    for (const FrequencyRow& row : input.missing.rows) {
        if (row.status != Status::valid) {
            distribution.missing.push_back(barOf(row, input.weighted));
        }
    }
    const std::vector<double>& values = input.values;
    distribution.lowerQuartile = input.lowerQuartile;
    distribution.upperQuartile = input.upperQuartile;
    // Texts too many to list count as valid values here without a look at the rows.
    const bool anyValid = variable.isNumeric() ? !values.empty()
                                               : input.frequencies.tooManyValues ||
                                                     validRowsOf(input.frequencies) > 0;
    if (!anyValid) {
        return distribution;
    }

    if (!variable.isNumeric()) {
        // Without a list of the texts there is nothing to rank, so only the note is set and no
        // bars are made.
        if (input.frequencies.tooManyValues &&
            (input.manyTexts == nullptr || input.manyTexts->empty())) {
            distribution.note = "Nearly every text is different";
            return distribution;
        }
        distribution.shape = Distribution::Shape::categories;
        // Labelled texts keep their value order if they fit; otherwise the most frequent are
        // shown.
        if (hasValidLabels(variable) && !input.frequencies.tooManyValues) {
            if (auto bars = categoryBars(input)) {
                distribution.bars = std::move(*bars);
                return distribution;
            }
        }
        distribution.bars = frequentTexts(input, distribution.otherValues);
        return distribution;
    }

    const DateDisplay dates = dateDisplayOf(variable.format, variable.formatFamily);
    const Measure measure = variable.layout.measure;
    bool categorical = false;
    // Dates, scale variables and columns with too many values go straight to the histogram. Of the
    // others, a nominal or ordinal measure, a valid label or few distinct values makes bars: with
    // neither measure nor labels, 12 values are categories and 13 a histogram.
    if (!dates.isDate() && !input.frequencies.tooManyValues && measure != Measure::scale) {
        categorical = measure == Measure::nominal || measure == Measure::ordinal ||
                      hasValidLabels(variable) || validRowsOf(input.frequencies) <= fewValues;
    }
    if (categorical) {
        // Shape is set only once the bars are known to fit, since too many of them lead on to the
        // histogram.
        if (auto bars = categoryBars(input)) {
            distribution.shape = Distribution::Shape::categories;
            distribution.bars = std::move(*bars);
            return distribution;
        }
    }
    // Quartiles of 20 and 35 give a spread of 15. If either is absent, spread stays empty and
    // histogramOf finds it from the values.
    std::optional<double> spread;
    if (input.lowerQuartile && input.upperQuartile) {
        spread = *input.upperQuartile - *input.lowerQuartile;
    }
    Histogram histogram = histogramOf(values, input.weights, dates, spread);
    // An empty column has returned above, so no bins here means that the values there are could
    // not be binned.
    if (histogram.bins.empty()) {
        distribution.note = "Values too far apart to draw";
        return distribution;
    }
    distribution.shape = Distribution::Shape::histogram;
    distribution.binning = histogram.binning;
    distribution.binWidth = histogram.width;
    distribution.bars = std::move(histogram.bins);
    return distribution;
}

} // namespace lumetra
