#pragma once

#include "LumetraCore/model/CellPresentation.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/Variable.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTableWidget;

namespace lumetra::app {

// The selected variable's frequency table in the detail block: value, label, count, percent,
// valid percent and cumulative percent; valid values first, missing ones in orange after them,
// then the total. Says so instead when the values are still being counted or too many.
class FrequencyTable : public QWidget {
    Q_OBJECT
public:
    explicit FrequencyTable(QWidget* parent = nullptr);

    // nullopt while the values are counted. Values show as presentation shows them (dates).
    void display(const Variable& variable, const std::optional<Frequencies>& frequencies,
                 Presentation presentation);

    // For tests and screenshots: the note above the table, and one cell ("" outside the table).
    QString noteShown() const;
    int rowsShown() const;
    QString cellShown(int row, int column) const;
    // The table itself, where the keyboard goes.
    QWidget& view();

private:
    QLabel* note;
    QTableWidget* table;
};

} // namespace lumetra::app
