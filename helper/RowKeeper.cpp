/*
 * Builds the condition over a full-width list of columns, then checks that the file being parsed
 * still has the columns the condition relies on.
 */
#include "helper/RowKeeper.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

namespace lumetra::helper {

namespace {

// Columns the condition does not name stay default-made, which keeps each named one at its own
// index. Each place must be below columnCount.
std::unique_ptr<const std::vector<Variable>> placed(ConditionRequest& request) {
    auto variables = std::make_unique<std::vector<Variable>>(request.columnCount);
    for (auto& [place, variable] : request.variables) {
        (*variables)[place] = std::move(variable);
    }
    return variables;
}

} // namespace

// The variables must be built before the condition, which points into them; members initialize in
// declaration order.
RowKeeper::RowKeeper(ConditionRequest request)
    : columnCount(request.columnCount), variables(placed(request)),
      condition(std::make_unique<const RowCondition>(request.text, *variables)) {}

void RowKeeper::checkVariables(const std::vector<Variable>& read,
                               const std::string& sourceName) const {
    bool same = read.size() == columnCount;
    for (std::size_t column : condition->columns()) {
        const Variable& expected = (*variables)[column];
        // Once the column counts differ, same is false and read[column] is never evaluated.
        same = same && read[column].name == expected.name &&
               read[column].isNumeric() == expected.isNumeric();
    }
    if (!same) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) +
                                  ": it changed while it was being read.",
                              sourceName);
    }
}

} // namespace lumetra::helper
