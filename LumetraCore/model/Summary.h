#pragma once

#include <cstdint>
#include <optional>

namespace lumetra {

// Statistics of one numeric column over its valid (non-missing) numbers.
// Weighted, each number counts as often as its row's weight says (SPSS's frequency weights): n
// stays the count of rows, weightedN is the sum of their weights, and the mean, the standard
// deviation and the median are those of the numbers repeated so.
struct Summary {
    std::int64_t n = 0;
    std::optional<double> mean;
    std::optional<double> sd;
    std::optional<double> min;
    std::optional<double> median;
    std::optional<double> max;
    std::optional<double> weightedN = std::nullopt;
    // Weighted: the rows left out for want of a usable weight (missing, zero or negative).
    std::int64_t rowsWithoutWeight = 0;

    friend bool operator==(const Summary&, const Summary&) = default;
};

} // namespace lumetra
