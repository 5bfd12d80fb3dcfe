/*
 * Parses the typed text once into a root test, then asks that test about each row's cells; only a
 * definite yes counts as a match.
 */
#include "LumetraCore/view/RowCondition.h"

#include "LumetraCore/view/ConditionParser.h"

namespace lumetra {

RowCondition::RowCondition(std::string_view text, const DataTable& table) : typed(text) {
    root = condition::parseCondition(text, table, columnLimit, readColumns);
}

bool RowCondition::matches(const std::vector<CellView>& cells) const {
    return root->holds(cells) == condition::Truth::yes;
}

} // namespace lumetra
