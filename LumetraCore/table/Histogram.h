#pragma once

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/Distribution.h"

#include <optional>
#include <vector>

namespace lumetra {

// The bins of a histogram over one column's valid numbers.
struct Histogram {
    Distribution::Binning binning = Distribution::Binning::none;
    double width = 0;
    std::vector<DistributionBar> bins;
};

// A histogram never has more bins than this: past it a chart no longer reads as a shape.
inline constexpr std::size_t maxHistogramBins = 60;

// Bins `values` (in any order, finite or not) whose weights are `weights` (beside them; empty
// when each counts once); `spread`, the values' interquartile range when it is known, else it
// is found. Numbers get bins of equal width by Freedman and Diaconis's rule
// (2 IQR / n^(1/3)), by Sturges's (range / (log2 n + 1)) where the quartiles coincide, widened to
// a "nice" width (1, 2, 2.5 or 5 times a power of ten; whole numbers never get a bin narrower
// than 1) on edges that are multiples of it. Dates and date-times under `dates` get calendar
// bins: days, months or years. A constant column is one bin; an empty one, none.
Histogram histogramOf(const std::vector<double>& values, const std::vector<double>& weights,
                      DateDisplay dates = {}, std::optional<double> spread = std::nullopt);

// The smallest nice width (1, 2, 2.5, 5 × 10^k; no 2.5 for whole numbers) not below raw.
double niceBinWidth(double raw, bool wholeNumbers);

// The p-quantile of sorted values by the rule the median follows (PSPP's FREQUENCIES, R's type 7
// unweighted): the target rank (W - 1) p, between two values the fraction of the way. Not empty.
double quantileOf(const std::vector<double>& sorted, const std::vector<double>& weights, double p);

} // namespace lumetra
