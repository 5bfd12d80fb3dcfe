#pragma once

#include "LumetraCore/compare/Comparison.h"

#include <QDialog>
#include <memory>

class QTreeWidget;
class QLabel;

namespace lumetra::app {

// The open table compared with another file: the overview, and every difference in a list
// (the dictionary's, the rows only in one, each variable's differing cells), each of which
// goes to its variable or its cell in the grid (Enter or a double click). It stays beside the
// window; the grid marks the differing cells while it is open.
class ComparisonPanel : public QDialog {
    Q_OBJECT
public:
    ComparisonPanel(std::shared_ptr<const TableComparison> comparison, QWidget* parent);

    QTreeWidget& list() { return *differences; }
    QString overviewShown() const;
    const TableComparison& comparison() const { return *shown; }

signals:
    void variableRequested(const QString& name);
    // A cell of the open table: its variable and its row in the file (from 0).
    void cellRequested(const QString& variable, std::int64_t row);

private:
    std::shared_ptr<const TableComparison> shown;
    QLabel* overview;
    QTreeWidget* differences;
};

} // namespace lumetra::app
