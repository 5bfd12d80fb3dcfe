#pragma once

#include "LumetraDirect/dictionary/VariableDetail.h"
#include "LumetraDirect/grid/DataGrid.h"
#include "LumetraDirect/window/WindowState.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace lumetra::app {

// The detail column with a table open: the header, the grid, the paging bar and the selected
// variable's detail block.
class DataArea : public QWidget {
    Q_OBJECT
public:
    explicit DataArea(QWidget* parent = nullptr);

    // Shows the state; needs a valid selection.
    void display(const WindowState& state);

    DataGrid& grid() { return *dataGrid; }
    VariableDetail& detail() { return *variableDetail; }
    QString titleShown() const;
    QString sizeShown() const;
    QString rangeShown() const;
    QToolButton& previousButton() { return *previous; }
    QToolButton& nextButton() { return *next; }

signals:
    void pageRequested(int direction);

private:
    QLabel* title;
    QLabel* size;
    DataGrid* dataGrid;
    QLabel* range;
    QToolButton* previous;
    QToolButton* next;
    VariableDetail* variableDetail;
};

} // namespace lumetra::app
