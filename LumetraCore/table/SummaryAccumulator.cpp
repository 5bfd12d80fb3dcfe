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
std::optional<double> rescaledDeviation(const std::vector<double>& sorted, double mean,
                                        double divisor, WeightOf weightOf) {
    const double scale = std::max(std::abs(sorted.front()), std::abs(sorted.back()));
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

} // namespace

Summary SummaryAccumulator::result() {
    if (!weights.empty() || rowsWithoutWeight != 0) {
        return weightedResult();
    }
    std::sort(values.begin(), values.end());
    Summary summary;
    const std::size_t n = values.size();
    summary.n = static_cast<std::int64_t>(n);
    if (n == 0) {
        return summary;
    }
    summary.mean = mean;
    summary.min = values.front();
    summary.max = values.back();
    if (n >= 2) {
        const auto divisor = static_cast<double>(n - 1);
        summary.sd = std::sqrt(squaredDeviations / divisor);
        if (!std::isfinite(*summary.sd)) {
            if (auto sd =
                    rescaledDeviation(values, mean, divisor, [](std::size_t) { return 1.0; })) {
                summary.sd = sd;
            }
        }
    }
    // Each middle value is halved before the sum, so two huge values cannot overflow.
    summary.median = 0.5 * values[n / 2] + 0.5 * values[(n - 1) / 2];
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
            if (auto sd = rescaledDeviation(sorted, mean, divisor,
                                            [&](std::size_t i) { return sortedWeights[i]; })) {
                summary.sd = sd;
            }
        }
    }
    // The median of the numbers repeated as often as their weights say: the value at position
    // (W + 1) / 2 of W, between two positions the share of the way from one to the next. The
    // value at position k is the one whose weights reach past k - 1, as in PSPP, so that a
    // weight of 6.5 holds positions 1 to 7. Whole weights give what repeating the rows gives,
    // and weights of 1 the unweighted median.
    std::vector<double> cumulative(n);
    std::partial_sum(sortedWeights.begin(), sortedWeights.end(), cumulative.begin());
    auto valueAt = [&](double position) {
        // Weights summed in another order can land a hair off the whole they make.
        const double passed = position - 1 + 1e-9 * totalWeight;
        const auto found = std::upper_bound(cumulative.begin(), cumulative.end(), passed);
        return sorted[found == cumulative.end()
                          ? n - 1
                          : static_cast<std::size_t>(found - cumulative.begin())];
    };
    const double position = (totalWeight + 1) / 2;
    const double lowerPosition = std::max(1.0, std::floor(position));
    const double share = std::clamp(position - lowerPosition, 0.0, 1.0);
    const double lower = valueAt(lowerPosition);
    const double upper = valueAt(lowerPosition + 1);
    summary.median = share == 0 ? lower : lower + share * (upper - lower);
    return summary;
}

} // namespace lumetra
