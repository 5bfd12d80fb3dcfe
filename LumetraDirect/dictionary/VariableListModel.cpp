/*
 * Serves the dictionary's rows through one indirection: a row indexes the list of matching
 * variables, and that entry indexes the table's variables. Listing swaps the table and its texts
 * together and then searches them again, inside a model reset, so views never read rows of a
 * half-changed state. The hidden flags are kept per variable rather than per row, so a new query
 * does not disturb them. Lookups by variable or name work back to a row and find only what the
 * current query lists.
 */
#include "LumetraDirect/dictionary/VariableListModel.h"

#include "LumetraDirect/dictionary/VariableFilter.h"
#include "LumetraDirect/widgets/ShownText.h"

#include <algorithm>

namespace lumetra::app {

VariableListModel::VariableListModel(VariableIcons icons, QObject* parent)
    : QAbstractListModel(parent), icons(std::move(icons)) {}

void VariableListModel::list(std::shared_ptr<const DataTable> newTable,
                             std::shared_ptr<const SearchTexts> newTexts, const QString& query) {
    beginResetModel();
    // Texts are made at the first listing too, when there is no table yet: a query typed into an
    // empty window then filters nothing.
    if (!texts || newTable != table || (newTexts && newTexts != texts)) {
        table = std::move(newTable);
        // The member table already holds the new table here, so texts made on the spot belong to
        // it. When the same table comes again without texts, the ones in hand are reused and a
        // keystroke costs only the search.
        texts = newTexts ? std::move(newTexts)
                         : std::make_shared<const SearchTexts>(table ? searchTexts(*table)
                                                                     : SearchTexts{});
    }
    shown = filterSearchTexts(*texts, query);
    endResetModel();
}

int VariableListModel::rowOfVariable(std::int64_t variable) const {
    // The filter returns ascending indexes, so a binary search works. With {2, 5, 9} listed,
    // variable 5 gives row 1, while 6 lands on 9, is not equal, and gives -1.
    auto found = std::lower_bound(shown.begin(), shown.end(), variable);
    return found != shown.end() && *found == variable ? static_cast<int>(found - shown.begin())
                                                      : -1;
}

void VariableListModel::setHidden(std::vector<bool> hidden) {
    if (hidden == hiddenVariables) {
        return;
    }
    hiddenVariables = std::move(hidden);
    // With nothing listed the last row would be -1, which makes no valid index. Otherwise one
    // signal covers the whole list and names only the role that changed.
    if (!shown.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(shown.size()) - 1), {hiddenRole});
    }
}

int VariableListModel::rowNamed(const QString& name) const {
    if (!table || name.isEmpty()) {
        return -1;
    }
    const QString folded = name.toCaseFolded();
    const std::string bytes = name.toStdString();
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const std::string& candidate =
            table->variables()[static_cast<std::size_t>(shown[row])].name;
        // Most names differ in length, which costs nothing to compare.
        if (candidate.size() == bytes.size() &&
            QString::fromStdString(candidate).toCaseFolded() == folded) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int VariableListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: its rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

QVariant VariableListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !table || index.row() >= static_cast<int>(shown.size())) {
        return {};
    }
    const std::int64_t variableIndex = shown[static_cast<std::size_t>(index.row())];
    const Variable& variable = table->variables()[static_cast<std::size_t>(variableIndex)];
    switch (role) {
    case Qt::DisplayRole:
        return shownText(variable.name);
    case labelRole:
        return shownText(variable.label);
    case variableIndexRole:
        return QVariant::fromValue<qlonglong>(variableIndex);
    case hiddenRole:
        // The flags may be empty or shorter than the table; a variable past their end counts as
        // not hidden.
        return static_cast<std::size_t>(variableIndex) < hiddenVariables.size() &&
               hiddenVariables[static_cast<std::size_t>(variableIndex)];
    case Qt::DecorationRole:
        switch (variable.layout.measure) {
        case Measure::scale:
            return icons.scale;
        case Measure::ordinal:
            return icons.ordinal;
        case Measure::nominal:
            return icons.nominal;
        case Measure::unknown:
            break;
        }
        // Reached only for an unknown measurement level, which breaks out of the inner switch; the
        // icon then depends on whether the variable is numeric.
        return variable.isNumeric() ? icons.number : icons.text;
    case Qt::ToolTipRole: {
        QString tip = variable.label.empty()
                          ? shownText(variable.name)
                          : shownText(variable.name) + " \u2014 " + shownText(variable.label);
        if (variable.layout.measure != Measure::unknown) {
            tip += " (" + QString::fromUtf8(measureName(variable.layout.measure)) + ")";
        }
        return tip;
    }
    default:
        return {};
    }
}

} // namespace lumetra::app
