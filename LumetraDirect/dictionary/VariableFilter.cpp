/*
 * Turns a table's variables into folded search strings, then answers each query with a substring
 * scan over them. A result is a position in the texts, so the texts must stay parallel to the
 * table's variables. Results come out ascending, which VariableListModel::rowOfVariable needs for
 * its binary search.
 */
#include "LumetraDirect/dictionary/VariableFilter.h"

#include <algorithm>

namespace lumetra::app {

std::vector<QString> searchTexts(const DataTable& table) {
    std::vector<QString> texts;
    texts.reserve(table.variables().size());
    for (const Variable& variable : table.variables()) {
        // Folded once here, so that each keystroke compares code units instead of folding
        // 100,000 texts again.
        texts.push_back(
            (QString::fromStdString(variable.name) + u' ' + QString::fromStdString(variable.label))
                .toCaseFolded());
    }
    return texts;
}

bool sameSearchTexts(const DataTable& one, const DataTable& other) {
    return std::equal(one.variables().begin(), one.variables().end(), other.variables().begin(),
                      other.variables().end(), [](const Variable& a, const Variable& b) {
                          // Compares the names and labels as stored, so a change of case alone
                          // counts as different; tables with unequal variable counts also compare
                          // as different.
                          return a.name == b.name && a.label == b.label;
                      });
}

std::vector<std::int64_t> filterSearchTexts(const std::vector<QString>& texts,
                                            const QString& query) {
    std::vector<std::int64_t> kept;
    kept.reserve(texts.size());
    const QString folded = query.toCaseFolded();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Both sides are folded by now, so an exact search suffices: "AGE" becomes "age" and is
        // found in "age years".
        if (folded.isEmpty() || texts[i].contains(folded, Qt::CaseSensitive)) {
            kept.push_back(static_cast<std::int64_t>(i));
        }
    }
    return kept;
}

std::vector<std::int64_t> filterVariables(const DataTable* table, const QString& query) {
    return table ? filterSearchTexts(searchTexts(*table), query) : std::vector<std::int64_t>{};
}

} // namespace lumetra::app
