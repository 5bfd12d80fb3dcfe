#pragma once

#include "LumetraCore/model/Summary.h"

#include <vector>

namespace lumetra {

// Collects the valid numbers of one column in one pass: mean and standard deviation by the
// running (Welford) update, which stays accurate where the sum of squares would cancel; the
// numbers themselves for the sort that gives median, minimum and maximum.
class SummaryAccumulator {
public:
    void add(double x) {
        values.push_back(x);
        const double d = x - mean;
        mean += d / static_cast<double>(values.size());
        squaredDeviations += (x - mean) * d;
    }

    Summary result();

private:
    std::vector<double> values;
    double mean = 0;
    double squaredDeviations = 0;
};

} // namespace lumetra
