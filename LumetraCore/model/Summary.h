#pragma once

#include <cstdint>
#include <optional>

namespace lumetra {

// Statistics of one numeric column over its valid (non-missing) numbers.
struct Summary {
    std::int64_t n = 0;
    std::optional<double> mean;
    std::optional<double> sd;
    std::optional<double> min;
    std::optional<double> median;
    std::optional<double> max;

    friend bool operator==(const Summary&, const Summary&) = default;
};

} // namespace lumetra
