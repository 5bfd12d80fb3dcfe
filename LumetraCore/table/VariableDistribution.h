#pragma once

#include "LumetraCore/model/Distribution.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/Variable.h"

#include <optional>
#include <vector>

namespace lumetra {

// A chart draws no more bars of categories than this; a number variable of more distinct values
// is drawn as a histogram, a text variable as its most frequent texts and "others".
inline constexpr std::size_t maxCategoryBars = 60;
// How many texts a chart of texts names before it folds the rest into "others".
inline constexpr std::size_t shownTexts = 12;

// What the figures of one pass over a variable tell about its shape.
struct DistributionInput {
    const Variable& variable;
    const Frequencies& frequencies;     // every value's count (possibly too many to tell)
    const Frequencies& missing;         // the missing values' counts alone, which never give up
    const std::vector<double>& values;  // the valid numbers, in any order
    const std::vector<double>& weights; // beside them; empty when unweighted
    bool weighted = false;
    // The numbers' quartiles by the median's rule; missing when there are none.
    std::optional<double> lowerQuartile = std::nullopt;
    std::optional<double> upperQuartile = std::nullopt;
    // A text column's texts counted past the table's limit (FrequencyCounter::countedTexts).
    const std::vector<FrequencyRow>* manyTexts = nullptr;
};

// The variable's chart. A histogram for numbers on a scale (measure Scale, or no measure and
// more than 12 distinct values) and for dates; bars of categories for nominal, ordinal and
// labelled variables and for few distinct values, in value order with labels as names and the
// labelled values that never occur as empty bars; a text variable's 12 most frequent texts and
// "others". Missing values stand apart, each code its own bar.
Distribution distributionOf(const DistributionInput& input);

} // namespace lumetra
