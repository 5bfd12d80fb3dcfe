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
    if (n >= 2) {
        summary.sd = std::sqrt(squaredDeviations / static_cast<double>(n - 1));
    }
    summary.min = values.front();
    summary.max = values.back();
    // Each middle value is halved before the sum, so two huge values cannot overflow.
    summary.median = 0.5 * values[n / 2] + 0.5 * values[(n - 1) / 2];
    return summary;
}

} // namespace lumetra
