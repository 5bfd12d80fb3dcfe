/*
 * Builds the description of what is shown of a table, from the table alone or from a choice typed
 * by names. Names are turned into column positions here, so a resolved view fits only a table with
 * the same variables in the same places. An empty column list is kept as it is and means every
 * variable until viewColumns spells it out.
 */
#include "LumetraCore/view/View.h"

#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace lumetra {

View View::of(const DataTable& table) {
    View view;
    view.weight = table.fileWeight();
    return view;
}

std::vector<std::size_t> viewColumns(const View& view, const DataTable& table) {
    if (!view.columns.empty()) {
        return view.columns;
    }
    std::vector<std::size_t> every(table.variables().size());
    std::iota(every.begin(), every.end(), std::size_t{0});
    return every;
}

std::vector<std::size_t> columnsNamed(const DataTable& table,
                                      const std::vector<std::string>& names) {
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < table.variables().size(); ++i) {
        // The keys are views of the variables' names, not copies. If a name occurred twice,
        // emplace would keep the first position.
        byName.emplace(table.variables()[i].name, i);
    }
    std::vector<std::size_t> columns;
    for (const std::string& name : names) {
        auto found = byName.find(name);
        if (found == byName.end()) {
            throw orvo::OrvoError("There is no variable \u201C" + name + "\u201D in " +
                                      orvo::quotedFileName(table.source()) + ".",
                                  table.source());
        }
        if (std::find(columns.begin(), columns.end(), found->second) != columns.end()) {
            throw orvo::OrvoError("The variable \u201C" + name + "\u201D is chosen twice.");
        }
        columns.push_back(found->second);
    }
    return columns;
}

View resolveView(const DataTable& table, const ViewChoice& choice) {
    View view = View::of(table);
    // The condition is carried over as text and not parsed, so a mistake in it does not show here,
    // while one in the sort or the variables throws.
    view.condition = choice.rows.condition;
    view.sortKeys = sortKeysOf(choice.rows.sort, table);
    view.columns = columnsNamed(table, choice.variables);
    view.presentation = choice.presentation;
    return view;
}

} // namespace lumetra
