#pragma once

#include "LumetraCore/table/DataTable.h"
#include "LumetraDirect/dictionary/VariableFilter.h"

#include <QAbstractListModel>
#include <QIcon>
#include <memory>
#include <vector>

namespace lumetra::app {

// The icons of the list: a variable's measurement level where the file gives one (as SPSS shows
// it: a ruler, bars, circles), else its kind.
struct VariableIcons {
    QIcon text;
    QIcon number;
    QIcon scale;
    QIcon ordinal;
    QIcon nominal;
};

// The dictionary list: the variables that match the search, each with its icon, name and label.
class VariableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { labelRole = Qt::UserRole + 1, variableIndexRole, hiddenRole };

    explicit VariableListModel(VariableIcons icons, QObject* parent = nullptr);

    // Lists the variables of table that match query (filterSearchTexts), searching texts, the
    // table's searchTexts (made here when not given).
    void list(std::shared_ptr<const DataTable> table, std::shared_ptr<const SearchTexts> texts,
              const QString& query);

    // Which variables the grid hides (an entry a variable; empty when none is hidden): they
    // are listed, and look hidden.
    void setHidden(std::vector<bool> hidden);

    // The list row of a variable, or -1 when the search hides it.
    int rowOfVariable(std::int64_t variable) const;
    // The list row of the variable named `name` (case aside), or -1 when none is listed: what
    // was typed into the search may be a whole name, which comes before names that hold it.
    int rowNamed(const QString& name) const;
    std::int64_t variableAt(int row) const { return shown.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    VariableIcons icons;
    std::shared_ptr<const DataTable> table;
    std::shared_ptr<const SearchTexts> texts;
    std::vector<std::int64_t> shown;
    std::vector<bool> hiddenVariables;
};

} // namespace lumetra::app
