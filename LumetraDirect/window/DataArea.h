#pragma once

#include "LumetraDirect/dictionary/VariableDetail.h"
#include "LumetraDirect/grid/DataGrid.h"
#include "LumetraDirect/session/WindowState.h"

#include <QUuid>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace lumetra::app {

class ElidedLabel;

// The ways of showing and reaching cells that the data area offers; the window puts them in its
// menus and toolbar.
struct DataAreaActions {
    QAction* valueLabels;
    QAction* dates;
    QAction* displayFormats;
    QAction* variableLabels;
    QAction* fitColumns;
    QAction* copy;
    QAction* copyWithLabels;
    QAction* copyChart;
    QAction* goToRow;
    QAction* findValue;
    QAction* filterRows;
    QAction* showAllRows;
    QAction* sortAscending;
    QAction* sortDescending;
    QAction* thenBy;
    QAction* clearSort;
    QAction* hideVariables;
    QAction* showAllVariables;
    QAction* moveLeft;
    QAction* moveRight;
    QAction* weightBySelected;
    QAction* noWeight;
    QAction* documents;
    QAction* details;
};

// The detail column with a table open: the header, the grid, the paging bar and the selected
// variable's detail block. It owns paging, copying, the toggles and the column widths, and says
// what the user asks for as intents; the window decides.
class DataArea : public QWidget {
    Q_OBJECT
public:
    explicit DataArea(QWidget* parent = nullptr);

    // Shows the state; needs a valid selection.
    void display(const WindowState& state);
    // The keyboard to the condition field, its text chosen, to be typed over.
    void focusCondition();
    // Turns nothing: selects row (0-based, on the page shown) or its cell of the selected variable
    // and makes it the current cell.
    void reveal(std::int64_t row, bool wholeRow);

    const DataAreaActions& actions() const { return areaActions; }
    DataGrid& grid() { return *dataGrid; }
    VariableDetail& detail() { return *variableDetail; }
    QString titleShown() const;
    QString sizeShown() const;
    QString rangeShown() const;
    QLineEdit& conditionField() { return *condition; }
    QToolButton& showAllButton() { return *showAll; }
    QString conditionMistakeShown() const;
    QString viewCountShown() const;
    QToolButton& previousButton() { return *previous; }
    QToolButton& nextButton() { return *next; }

    // Puts the grid's selected cells on the clipboard as tab-separated text: as stored, or with
    // labels (and dates, when shown) instead.
    void copySelection(bool withLabels);

signals:
    // -1 for the previous page, +1 for the next; a page Down at the bottom of the page says +1
    // with landAtEnd false, a page Up at its top -1 with landAtEnd true.
    void pageRequested(int direction, bool landAtEnd = false);
    void presentationRequested(lumetra::Presentation presentation);
    void variableLabelHeadersRequested(bool on);
    void variableChosen(std::int64_t variable);
    void goToRowRequested();
    // The table's first (false) or last (true) row, asked for by Ctrl+Home and Ctrl+End.
    void tableEdgeRequested(bool last, std::int64_t variable);
    void findValueRequested();
    // The rows: a condition typed and entered (empty to show every row), every row in the file's
    // order, a sort by a variable: a click on its header (adding: Shift, after the keys there
    // are), or a direction asked for from the menu.
    void conditionEntered(const QString& condition);
    // Filter Rows…: the condition field is to take the keyboard, if rows can be chosen now.
    void filterRowsRequested();
    void showAllRowsRequested();
    void clearSortRequested();
    void sortRequested(std::int64_t variable, bool adding, std::optional<bool> descending);
    // The variables: hide those (the grid's selected columns, else the selected variable), show
    // every one, move the selected one a place.
    void hideVariablesRequested(const std::vector<std::size_t>& variables);
    void showAllVariablesRequested();
    void moveVariableRequested(int steps);
    // The statistics weighted by the selected variable, or by none.
    void weightRequested(std::optional<std::size_t> variable);
    void documentsRequested();
    void responseSetRequested(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildActions();
    // Gives the grid the height first: the detail block takes at most a quarter of what the
    // grid and it share (less when its content needs less), and folds away on a short window;
    // a height the user dragged it to, or the fold chosen, is kept.
    void fitDetailHeight();
    // The header's lines and fonts for the window's height and the texts shown.
    void arrangeHeader();
    // Whether the page shown has room on the condition's line.
    void fitFilterBar();

    // Where the current cell goes when the page that is coming was turned by the keyboard.
    enum class Landing { none, firstRow, lastRow };

    void enterCondition();
    std::vector<std::size_t> chosenVariables() const;

    ElidedLabel* title;
    QLabel* size;
    QLineEdit* condition;
    QLabel* conditionMistake;
    QLabel* viewCount;
    QToolButton* showAll;
    QString conditionShown;
    QUuid tableGeneration;
    DataGrid* dataGrid;
    QLabel* range;
    QToolButton* previous;
    QToolButton* next;
    VariableDetail* variableDetail;
    QSplitter* split;
    QScrollArea* detailPane;
    QVBoxLayout* header;
    // The detail block's height the user chose by dragging, and whether it is folded by choice
    // (View ▸ Details): both survive a resize.
    std::optional<int> chosenDetailHeight;
    std::optional<bool> detailsChosen;
    bool fitting = false;
    // The header is one tight line on a short window, but says a file is cut short whatever.
    QHBoxLayout* filterBar = nullptr;
    bool shortHeader = false;
    bool roomyHeader = true;
    bool sizeMustShow = false;
    DataAreaActions areaActions{};
    Presentation shown;
    const DataTable* shownTable = nullptr;
    bool shownFirstRowsOnly = false;
    // The table shown before a file's first rows took its place, and where the user was on it.
    const DataTable* tableBeforeFirstRows = nullptr;
    DataGrid::Place placeBeforeFirstRows;
    std::optional<std::int64_t> shownSelection;
    Landing landing = Landing::none;
};

} // namespace lumetra::app
