#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/Frequencies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// One bar of a variable's chart: a bin of a histogram, a category, or one missing code.
struct DistributionBar {
    // What the bar stands for, as a person reads it: "10 – 20", "2026-04", a value's label, a
    // text, "." for system-missing.
    std::string name;
    // A category's or a missing code's value (the one a filter would name); missing for a bin.
    Cell value = Cell::missing(".");
    // A bin's edges, the lower one inside it and the upper one not (the last bin holds its upper
    // edge too); equal for a constant column's single bin.
    double lower = 0;
    double upper = 0;
    FrequencyRow::Status status = FrequencyRow::Status::valid;
    std::int64_t rows = 0;
    // The rows, or the sum of their weights when the view is weighted: what the bar's height is.
    double amount = 0;

    friend bool operator==(const DistributionBar&, const DistributionBar&) = default;
};

// What a chart of one variable draws, from the same pass that gives its statistics: its valid
// values as the bins of a histogram or as bars of categories, and its missing values apart, each
// code on its own, never mixed with the valid ones.
struct Distribution {
    enum class Shape : std::uint8_t {
        none,       // no valid value, or too many distinct texts to draw
        histogram,  // numbers on a scale, in bins of equal width
        categories, // values, labels or texts, one bar each
    };
    // How the bins were chosen.
    enum class Binning : std::uint8_t {
        none,
        freedmanDiaconis,
        sturges,
        single, // every value is the same
        days,
        weeks, // from Monday, as ISO 8601 counts them
        months,
        years,
    };

    Shape shape = Shape::none;
    Binning binning = Binning::none;
    // The width of a bin: in the values' own units, or in days, months or years.
    double binWidth = 0;
    std::vector<DistributionBar> bars;
    // System-missing (".", Stata's ".a" … ".z") and each user-missing code, in the frequency
    // table's order.
    std::vector<DistributionBar> missing;
    // Texts: how many distinct ones are folded into the last bar, "others" (0: none are).
    std::int64_t otherValues = 0;
    // Why nothing is drawn when there are valid values ("More than 1,000 distinct texts").
    std::string note;
    bool weighted = false;
    // Of the valid numbers, by the same rule as the median; missing where there are none.
    std::optional<double> lowerQuartile;
    std::optional<double> upperQuartile;

    // The sum of every bar's amount, valid and missing: what a percentage is of.
    double totalAmount() const;
    double validAmount() const;

    friend bool operator==(const Distribution&, const Distribution&) = default;
};

// The sentence a chart's caption gives its bins: "Bins of 5 (Freedman–Diaconis)", "Months".
std::string binningText(const Distribution& distribution);

} // namespace lumetra
