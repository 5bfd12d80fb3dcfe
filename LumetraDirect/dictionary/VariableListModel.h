#pragma once

#include "LumetraCore/table/DataTable.h"
#include "LumetraDirect/dictionary/VariableFilter.h"

#include <QAbstractListModel>
#include <QIcon>
#include <memory>
#include <vector>

namespace lumetra::app {

// The dictionary list: the variables that match the search, each with its icon, name and label.
class VariableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { labelRole = Qt::UserRole + 1, variableIndexRole };

    VariableListModel(QIcon textIcon, QIcon numberIcon, QObject* parent = nullptr);

    // Lists the variables of table that match query (filterSearchTexts), searching texts, the
    // table's searchTexts (made here when not given).
    void list(std::shared_ptr<const DataTable> table, std::shared_ptr<const SearchTexts> texts,
              const QString& query);

    // The list row of a variable, or -1 when the search hides it.
    int rowOfVariable(std::int64_t variable) const;
    std::int64_t variableAt(int row) const { return shown.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QIcon textIcon;
    QIcon numberIcon;
    std::shared_ptr<const DataTable> table;
    std::shared_ptr<const SearchTexts> texts;
    std::vector<std::int64_t> shown;
};

} // namespace lumetra::app
