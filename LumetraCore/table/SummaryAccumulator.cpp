#include "LumetraCore/table/SummaryAccumulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumetra {

namespace {

// Deviations near 1e154 and beyond overflow when squared, though their standard deviation is a
// finite number: they are measured again in units of the largest magnitude. weightOf(i) is the
// weight of values[i]; divisor is n - 1, or the weights' sum less one.
template <typename WeightOf>
std::optional<double> rescaledDeviation(const std::vector<double>& sorted, double lowest,
                                        double highest, double mean, double divisor,
                                        WeightOf weightOf) {
    const double scale = std::max(std::abs(lowest), std::abs(highest));
    if (!std::isfinite(scale) || !std::isfinite(mean)) {
        return std::nullopt;
    }
    const double scaledMean = mean / scale;
    double scaledSquares = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double deviation = sorted[i] / scale - scaledMean;
        scaledSquares += weightOf(i) * deviation * deviation;
    }
    return scale * std::sqrt(scaledSquares / divisor);
}

// The p-quantile by R's type 7 (the median's rule when unweighted) of values[from, to), whose
// every value is at least each before `from` and at most each from `to` on: the order
// statistics it needs are selected, not sorted, within that part alone, so that the quartiles
// after the median cost half a selection each.
double selectedQuantile(std::vector<double>& values, double p, std::size_t from, std::size_t to) {
    const double rank = static_cast<double>(values.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const double share = rank - static_cast<double>(below);
    if (below < from || below >= to) {
        // A few values: the order statistic lies outside the part; all of them are its range.
        from = 0;
        to = values.size();
    }
    const auto at = [&](std::size_t i) {
        return values.begin() + static_cast<std::ptrdiff_t>(i);
    };
    std::nth_element(at(from), at(below), at(to));
    const double lower = values[below];
    if (share == 0 || below + 1 >= values.size()) {
        return lower;
    }
    // Everything after the selected place is at least it: the next order statistic is the least
    // of them up to `to`, or the one at `to` (the least of what follows, when it is selected).
    const double upper = *std::min_element(at(below + 1), at(std::min(to + 1, values.size())));
    return (1 - share) * lower + share * upper;
}

} // namespace

// PSPP's FREQUENCIES rule (its default, "enhanced" algorithm), so that the figures agree: with
// the values in order and ranks the sums of their weights, the p-quantile's target is tp =
// (W - 1) p (the median's (W - 1) / 2). The first value whose rank passes tp is the median when its
// rank passes tp + 1 too (the middle lies inside its own weight), and otherwise lies between it and
// the next value, the fraction of tp's share of the way. Weights of 1 give the unweighted median.
double weightedQuantile(const std::vector<double>& sorted, const std::vector<double>& weights,
                        double totalWeight, double p) {
    const double target = (totalWeight - 1) * p;
    double unused = 0;
    const double share = std::modf(target, &unused);
    // Weights summed in another order than PSPP's can land a hair off the whole they make.
    const double tolerance = 1e-9 * std::max(1.0, totalWeight);
    double rank = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        rank += weights[i];
        // Equal values are one entry of the frequency table the rule walks.
        if (i + 1 < sorted.size() && sorted[i + 1] == sorted[i]) {
            continue;
        }
        if (rank <= target + tolerance) {
            continue;
        }
        std::size_t next = i + 1;
        if (target + 1 < rank - tolerance || next == sorted.size()) {
            return sorted[i];
        }
        return (1 - share) * sorted[i] + share * sorted[next];
    }
    return sorted.back();
}

double weightedMedian(const std::vector<double>& sorted, const std::vector<double>& weights,
                      double totalWeight) {
    return weightedQuantile(sorted, weights, totalWeight, 0.5);
}

Summary SummaryAccumulator::result() {
    if (!weights.empty() || rowsWithoutWeight != 0) {
        return weightedResult();
    }
    Summary summary;
    const std::size_t n = values.size();
    summary.n = static_cast<std::int64_t>(n);
    if (n == 0) {
        return summary;
    }
    // Order statistics by selection, each in linear time: sorting a million values for three of
    // them was most of a codebook's time.
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    summary.mean = mean;
    summary.min = *lowest;
    summary.max = *highest;
    if (n >= 2) {
        const auto divisor = static_cast<double>(n - 1);
        summary.sd = std::sqrt(squaredDeviations / divisor);
        if (!std::isfinite(*summary.sd)) {
            if (auto sd = rescaledDeviation(values, *summary.min, *summary.max, mean, divisor,
                                            [](std::size_t) { return 1.0; })) {
                summary.sd = sd;
            }
        }
    }
    // Halved before the sum, so two huge middle values cannot overflow: 0.5 a + 0.5 b.
    // The median's selection splits the values: each quartile is selected in its half.
    const std::size_t middle = (n - 1) / 2;
    summary.median = selectedQuantile(values, 0.5, 0, n);
    lower = selectedQuantile(values, 0.25, 0, middle);
    upper = selectedQuantile(values, 0.75, middle + 1, n);
    return summary;
}

Summary SummaryAccumulator::weightedResult() {
    Summary summary;
    summary.rowsWithoutWeight = rowsWithoutWeight;
    summary.weightedN = totalWeight;
    const std::size_t n = values.size();
    summary.n = static_cast<std::int64_t>(n);
    if (n == 0) {
        return summary;
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> sorted(n);
    std::vector<double> sortedWeights(n);
    for (std::size_t i = 0; i < n; ++i) {
        sorted[i] = values[order[i]];
        sortedWeights[i] = weights[order[i]];
    }
    summary.mean = mean;
    summary.min = sorted.front();
    summary.max = sorted.back();
    // SPSS's frequency weights: the variance divides by the weights' sum less one, and is
    // there only when that sum exceeds one.
    if (totalWeight > 1) {
        const double divisor = totalWeight - 1;
        summary.sd = std::sqrt(std::max(0.0, squaredDeviations) / divisor);
        if (!std::isfinite(*summary.sd)) {
            if (auto sd = rescaledDeviation(sorted, sorted.front(), sorted.back(), mean, divisor,
                                            [&](std::size_t i) { return sortedWeights[i]; })) {
                summary.sd = sd;
            }
        }
    }
    if (!unweightedValues.empty()) {
        // Values held only by rows without a usable weight join the walk, weighing nothing.
        std::vector<std::pair<double, double>> entries;
        entries.reserve(n + unweightedValues.size());
        for (std::size_t i = 0; i < n; ++i) {
            entries.emplace_back(sorted[i], sortedWeights[i]);
        }
        for (const double value : unweightedValues) {
            entries.emplace_back(value, 0.0);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted.clear();
        sortedWeights.clear();
        for (const auto& [value, weight] : entries) {
            sorted.push_back(value);
            sortedWeights.push_back(weight);
        }
    }
    summary.median = weightedMedian(sorted, sortedWeights, totalWeight);
    lower = weightedQuantile(sorted, sortedWeights, totalWeight, 0.25);
    upper = weightedQuantile(sorted, sortedWeights, totalWeight, 0.75);
    // Kept in order for what is drawn of the column after its figures.
    values = std::move(sorted);
    weights = std::move(sortedWeights);
    return summary;
}

} // namespace lumetra
