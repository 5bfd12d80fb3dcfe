/*
 * Matches a query against the name and label of each variable and returns the positions of the
 * matches in table order. The texts are built separately from the filtering, so a caller can build
 * them once and filter them for many queries.
 */
#include "LumetraDirect/workflows/VariableFilter.h"

namespace lumetra::app {

std::vector<QString> searchTexts(const DataTable& table) {
    std::vector<QString> texts;
    texts.reserve(table.variables().size());
    for (const Variable& variable : table.variables()) {
        // The space keeps the end of the name from running into the label.
        texts.push_back(QString::fromStdString(variable.name) + u' ' +
                        QString::fromStdString(variable.label));
    }
    return texts;
}

std::vector<std::int64_t> filterSearchTexts(const std::vector<QString>& texts,
                                            const QString& query) {
    std::vector<std::int64_t> kept;
    kept.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // An empty query keeps every position; otherwise the query may occur anywhere in the text,
        // in either case.
        if (query.isEmpty() || texts[i].contains(query, Qt::CaseInsensitive)) {
            kept.push_back(static_cast<std::int64_t>(i));
        }
    }
    return kept;
}

std::vector<std::int64_t> filterVariables(const DataTable* table, const QString& query) {
    return table ? filterSearchTexts(searchTexts(*table), query) : std::vector<std::int64_t>{};
}

} // namespace lumetra::app
