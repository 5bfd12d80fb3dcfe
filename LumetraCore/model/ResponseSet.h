#pragma once

#include <string>
#include <vector>

namespace lumetra {

// An SPSS multiple-response set: several variables that together answer one question ("which
// of these brands do you know?"). A category set's variables hold the answers given as codes;
// a dichotomy set has a variable for each answer, which counts where it holds the counted value.
struct ResponseSet {
    enum class Kind { categories, dichotomies };
    // Where a dichotomy set's answers take their names: the variables' labels, or (SPSS's
    // extended sets with CATEGORYLABELS=COUNTEDVALUES) the counted value's label in each.
    enum class AnswerLabels { variableLabels, countedValueLabels };

    std::string name; // with its "$"
    std::string label;
    Kind kind = Kind::categories;
    std::string countedValue; // a dichotomy set's, as its display text
    AnswerLabels answerLabels = AnswerLabels::variableLabels;
    std::vector<std::string> variables;

    friend bool operator==(const ResponseSet&, const ResponseSet&) = default;
};

} // namespace lumetra
