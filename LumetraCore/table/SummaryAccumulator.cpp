#include "LumetraCore/table/SummaryAccumulator.h"

#include <algorithm>
#include <cmath>

namespace lumetra {

Summary SummaryAccumulator::result() {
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
        summary.sd = std::sqrt(squaredDeviations / static_cast<double>(n - 1));
        // Deviations near 1e154 and beyond overflow when squared, though their standard deviation
        // is a finite number: measure them again in units of the largest magnitude.
        const double scale = std::max(std::abs(values.front()), std::abs(values.back()));
        if (!std::isfinite(*summary.sd) && std::isfinite(scale) && std::isfinite(mean)) {
            const double scaledMean = mean / scale;
            double scaledSquares = 0;
            for (const double x : values) {
                const double deviation = x / scale - scaledMean;
                scaledSquares += deviation * deviation;
            }
            summary.sd = scale * std::sqrt(scaledSquares / static_cast<double>(n - 1));
        }
    }
    // Each middle value is halved before the sum, so two huge values cannot overflow.
    summary.median = 0.5 * values[n / 2] + 0.5 * values[(n - 1) / 2];
    return summary;
}

} // namespace lumetra
