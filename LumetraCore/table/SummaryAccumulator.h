#pragma once

#include "LumetraCore/model/Summary.h"

#include <optional>
#include <vector>

namespace lumetra {

// The median of `sorted` values weighted by `weights` (in the same order, summing to
// totalWeight), by PSPP's rule; not empty.
double weightedMedian(const std::vector<double>& sorted, const std::vector<double>& weights,
                      double totalWeight);
// The p-quantile (0 ≤ p ≤ 1) by the same rule; p = 0.5 is the median.
double weightedQuantile(const std::vector<double>& sorted, const std::vector<double>& weights,
                        double totalWeight, double p);

// Collects the valid numbers of one column in one pass: mean and standard deviation by the
// running (Welford, and West's for weights) update, which stays accurate where the sum of
// squares would cancel; the numbers themselves for the sort that gives median, minimum and
// maximum. A column is summed either with weights throughout or without.
class SummaryAccumulator {
public:
    void add(double x) {
        values.push_back(x);
        const double d = x - mean;
        mean += d / static_cast<double>(values.size());
        squaredDeviations += (x - mean) * d;
    }
    // x counts as often as `weight` says; the weight is positive and finite.
    void add(double x, double weight) {
        values.push_back(x);
        weights.push_back(weight);
        totalWeight += weight;
        const double d = x - mean;
        mean += weight / totalWeight * d;
        squaredDeviations += weight * d * (x - mean);
    }
    // With a weight, or without when there is none.
    void add(double x, std::optional<double> weight) {
        if (weight) {
            add(x, *weight);
        } else {
            add(x);
        }
    }
    // Weighted: a row of this column left out for want of a usable weight. Its valid value, if
    // it has one, still stands in the frequency table PSPP's median walks, with a weight of 0:
    // a median between two values can lie toward it.
    void skipUnweighted(std::optional<double> validValue = std::nullopt) {
        ++rowsWithoutWeight;
        if (validValue) {
            unweightedValues.push_back(*validValue);
        }
    }

    Summary result();
    // After result(): the valid numbers (in ascending order when weighted, else in no order),
    // and their weights beside them (empty when unweighted; a row without a usable weight
    // stands with a weight of 0); the quartiles by the median's rule.
    const std::vector<double>& resultValues() const { return values; }
    const std::vector<double>& resultWeights() const { return weights; }
    std::optional<double> lowerQuartile() const { return lower; }
    std::optional<double> upperQuartile() const { return upper; }

private:
    Summary weightedResult();

    std::vector<double> values;
    std::vector<double> weights;
    double totalWeight = 0;
    double mean = 0;
    double squaredDeviations = 0;
    std::int64_t rowsWithoutWeight = 0;
    std::vector<double> unweightedValues;
    std::optional<double> lower;
    std::optional<double> upper;
};

} // namespace lumetra
