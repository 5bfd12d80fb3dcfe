#include "LumetraDirect/dictionary/VariableFilter.h"

namespace lumetra::app {

std::vector<std::int64_t> filterVariables(const DataTable* table, const QString& query) {
    std::vector<std::int64_t> kept;
    if (table == nullptr) {
        return kept;
    }
    const auto& variables = table->variables();
    kept.reserve(variables.size());
    QString searchText;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (!query.isEmpty()) {
            searchText = QString::fromStdString(variables[i].name);
            searchText += u' ';
            searchText += QString::fromStdString(variables[i].label);
            if (!searchText.contains(query, Qt::CaseInsensitive)) {
                continue;
            }
        }
        kept.push_back(static_cast<std::int64_t>(i));
    }
    return kept;
}

} // namespace lumetra::app
