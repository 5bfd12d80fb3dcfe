#pragma once

#include "LumetraCore/model/Cell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// One line of a frequency table.
struct FrequencyRow {
    enum class Status { valid, userMissing, systemMissing };

    Cell value = Cell::missing(".");
    std::string label; // the value's label, "" for none
    Status status = Status::valid;
    std::int64_t count = 0;
    double percent = 0;                      // of every row
    std::optional<double> validPercent;      // of the valid rows; valid values only
    std::optional<double> cumulativePercent; // running total of validPercent
    // Weighted: the sum of the weights of these rows, which the percentages are of.
    std::optional<double> weightedCount = std::nullopt;

    friend bool operator==(const FrequencyRow&, const FrequencyRow&) = default;
};

// How often each value of one variable occurs: the valid values in ascending order, then the
// user-missing values, then the missing codes ("." and Stata's ".a" … ".z"), as statistics
// programs lay the table out.
struct Frequencies {
    // A table of more lines than this is no longer read as a table.
    static constexpr std::size_t maxValues = 1000;

    std::vector<FrequencyRow> rows; // empty when tooManyValues
    std::int64_t total = 0;
    std::int64_t validCount = 0;
    bool tooManyValues = false;
    // Weighted: the sums of the weights of every row counted and of the valid ones, and the rows
    // left out for want of a usable weight (missing, zero or negative).
    std::optional<double> weightedTotal = std::nullopt;
    std::optional<double> weightedValid = std::nullopt;
    std::int64_t rowsWithoutWeight = 0;

    friend bool operator==(const Frequencies&, const Frequencies&) = default;
};

} // namespace lumetra
