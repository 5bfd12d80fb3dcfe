/*
 * Turns a variable's name into its column index by an exact, case-sensitive scan in table order,
 * so the first of equal names wins and a name that is not there ends in an exception, not a
 * sentinel index.
 */
#include "cli/ColumnNames.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>

namespace lumetra::cli {

std::size_t columnNamed(const DataTable& table, const std::string& name) {
    const auto& variables = table.variables();
    auto found = std::find_if(variables.begin(), variables.end(),
                              [&](const Variable& variable) { return variable.name == name; });
    if (found == variables.end()) {
        throw orvo::OrvoError("There is no variable \u201C" + name + "\u201D in " +
                                  orvo::quotedFileName(table.source()) + ".",
                              table.source());
    }
    return static_cast<std::size_t>(found - variables.begin());
}

} // namespace lumetra::cli
