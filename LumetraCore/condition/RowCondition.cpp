/*
 * Parses a condition once into a shared constant test, then accepts a row only when that test
 * answers a definite yes.
 */
#include "LumetraCore/condition/RowCondition.h"

#include "LumetraCore/condition/ConditionParser.h"

namespace lumetra {

RowCondition::RowCondition(std::string_view text, const std::vector<Variable>& variables)
    : typed(text) {
    root = condition::parseCondition(text, variables, columnLimit, readColumns);
}

bool RowCondition::matches(const std::vector<CellView>& cells) const {
    return root->holds(cells) == condition::Truth::yes;
}

} // namespace lumetra
