#include "LumetraDirect/window/DataArea.h"

#include "LumetraDirect/widgets/Colors.h"
#include "LumetraDirect/widgets/ElidedLabel.h"
#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/widgets/SecondaryLabel.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/Typography.h"
#include "LumetraDirect/window/WindowSizes.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

// The literal is the lookup key, ampersands included; Qt gives it back unchanged when no
// translation is found.
QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

// An empty tool tip is not set, which leaves QAction's default of deriving one from the action's
// text.
QAction* toggle(QObject* parent, const QString& text, const QKeySequence& shortcut,
                const QString& toolTip) {
    auto* action = new QAction(text, parent);
    action->setCheckable(true);
    action->setShortcut(shortcut);
    if (!toolTip.isEmpty()) {
        action->setToolTip(toolTip);
    }
    return action;
}

} // namespace

DataArea::DataArea(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    title = new ElidedLabel(this);
    title->setFont(scaledFont(title->font(), titleScale, QFont::DemiBold));
    size = new SecondaryLabel({}, this);
    // It holds the file's own label: text, never markup.
    size->setTextFormat(Qt::PlainText);
    // Whole on a narrow window too: a catalog's name or a count of bad bytes at its end matters.
    size->setWordWrap(true);
    header->addWidget(title);
    header->addWidget(size);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));

    // The grid and the detail block share the height through a splitter the user can move: on a
    // small screen (or at a large scale factor) the grid must not be left with a row or two.
    split = new QSplitter(Qt::Vertical, this);
    auto* gridPane = new QWidget(split);
    auto* gridLayout = new QVBoxLayout(gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    // The condition the rows meet: Enter applies it, Escape clears it; a mistake shows under it
    // without an alert, and the rows shown stay as they were.
    filterBar = new QHBoxLayout;
    filterBar->setContentsMargins(14, 6, 14, 6);
    condition = new QLineEdit(gridPane);
    condition->setPlaceholderText(
        translated("Filter rows: age >= 60 and region == \"North\" (Enter applies, Ctrl+R)"));
    condition->setClearButtonEnabled(true);
    condition->setToolTip(translated(
        "Keep the rows that meet a condition: = != < <= > >=, and or not, parentheses, numbers, "
        "\"quoted texts\" (a value label of a labelled variable, or a date such as "
        "\"2026-05-01\" for a date variable), missing(x), sysmis(x), inrange(x, lo, hi), "
        "inlist(x, a, b), contains(x, \"text\"), startswith(x, \"text\").\n"
        "A missing value meets no comparison: x > 5 leaves missing values out, missing(x) "
        "keeps them. Enter applies, Escape clears."));
    condition->installEventFilter(this);
    viewCount = new QLabel(gridPane);
    viewCount->setFont(scaledFont(viewCount->font(), captionScale));
    showAll = new QToolButton(gridPane);
    showAll->setText(translated("Show all rows"));
    showAll->setAutoRaise(true);
    // The page shown and its buttons share the condition's line: a line of its own under the
    // grid cost a short window two of its rows.
    range = new QLabel(gridPane);
    range->setFont(scaledFont(range->font(), captionScale));
    // It never widens the window: on a narrow one it steps aside (fitFilterBar).
    range->setMinimumWidth(1);
    previous = new QToolButton(gridPane);
    previous->setIcon(themedIcon("go-previous", "previous.svg"));
    previous->setToolTip(translated("Previous 200 rows"));
    previous->setAutoRaise(true);
    next = new QToolButton(gridPane);
    next->setIcon(themedIcon("go-next", "next.svg"));
    next->setToolTip(translated("Next 200 rows"));
    next->setAutoRaise(true);
    filterBar->addWidget(condition, 1);
    filterBar->addWidget(viewCount);
    filterBar->addWidget(showAll);
    filterBar->addSpacing(12);
    filterBar->addWidget(range);
    filterBar->addWidget(previous);
    filterBar->addWidget(next);
    gridLayout->addLayout(filterBar);
    conditionMistake = new QLabel(gridPane);
    conditionMistake->setWordWrap(true);
    conditionMistake->setContentsMargins(14, 0, 14, 6);
    {
        QPalette palette = conditionMistake->palette();
        palette.setColor(QPalette::WindowText, mistakeColor(palette));
        conditionMistake->setPalette(palette);
    }
    conditionMistake->hide();
    gridLayout->addWidget(conditionMistake);
    gridLayout->addWidget(horizontalDivider(gridPane));
    dataGrid = new DataGrid(gridPane);
    dataGrid->setFrameShape(QFrame::NoFrame);
    gridLayout->addWidget(dataGrid, 1);

    // The detail block scrolls rather than claim the height its statistics and frequencies want:
    // on a short window (a small screen, a scale factor of 2) the grid keeps its rows.
    detailPane = new QScrollArea(split);
    detailPane->setFrameShape(QFrame::NoFrame);
    detailPane->setWidgetResizable(true);
    detailPane->setFocusPolicy(Qt::NoFocus); // Tab goes to what it holds, not to itself
    detailPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    variableDetail = new VariableDetail(detailPane);
    connect(variableDetail, &VariableDetail::responseSetRequested, this,
            &DataArea::responseSetRequested);
    // A bar's value becomes the condition, in the field where it can be read and changed.
    connect(variableDetail, &VariableDetail::filterRequested, this, [this](const QString& text) {
        condition->setText(text);
        emit conditionEntered(text);
    });
    detailPane->setWidget(variableDetail);
    split->addWidget(gridPane);
    split->addWidget(detailPane);
    // The grid never folds; the detail block does, on a short window or when asked to.
    split->setCollapsible(0, false);
    split->setCollapsible(1, true);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    connect(split, &QSplitter::splitterMoved, this, [this] {
        if (!fitting) {
            const int height = split->sizes().value(1);
            chosenDetailHeight = height;
            detailsChosen = height > 0;
            areaActions.details->setChecked(height > 0);
        }
        variableDetail->fitChartTo(split->sizes().value(1));
    });
    layout->addWidget(split, 1);

    // Tab goes from the condition to the grid, to the paging buttons, then to the detail block.
    setTabOrder(condition, showAll);
    setTabOrder(showAll, dataGrid);
    setTabOrder(dataGrid, previous);
    setTabOrder(previous, next);
    setTabOrder(next, &variableDetail->moreLabelsButton());
    setTabOrder(&variableDetail->moreLabelsButton(), &variableDetail->frequencyTable().view());

    buildActions();
    connect(previous, &QToolButton::clicked, this, [this] { emit pageRequested(-1); });
    connect(next, &QToolButton::clicked, this, [this] { emit pageRequested(+1); });
    connect(dataGrid, &DataGrid::pageKeyPressed, this, [this](int direction, bool landAtEnd) {
        landing = landAtEnd ? Landing::lastRow : Landing::firstRow;
        emit pageRequested(direction, landAtEnd);
        landing = Landing::none;
    });
    connect(dataGrid, &DataGrid::variableClicked, this, &DataArea::variableChosen);
    connect(dataGrid, &DataGrid::tableEdgeRequested, this, &DataArea::tableEdgeRequested);
    connect(dataGrid, &DataGrid::copyRequested, this, &DataArea::copySelection);
    connect(dataGrid, &DataGrid::sortRequested, this, [this](std::int64_t variable, bool adding) {
        emit sortRequested(variable, adding, std::nullopt);
    });
    connect(condition, &QLineEdit::returnPressed, this, &DataArea::enterCondition);
    connect(showAll, &QToolButton::clicked, this, [this] {
        condition->clear();
        emit showAllRowsRequested();
    });
}

bool DataArea::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the condition clears it and shows every row it kept out.
    if (watched == condition && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Worked out before the field is cleared. Either part is enough: a condition in force
        // whose text was deleted, or text typed but not yet applied. With both empty, Escape only
        // moves the focus to the grid.
        const bool hadCondition = !conditionShown.isEmpty() || !condition->text().isEmpty();
        condition->clear();
        if (hadCondition) {
            emit conditionEntered({});
        }
        dataGrid->setFocus(Qt::ShortcutFocusReason);
        // The key ends here; the line edit does not get it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataArea::focusCondition() {
    condition->setFocus(Qt::ShortcutFocusReason);
    condition->selectAll();
}

void DataArea::enterCondition() {
    // Trimmed, so a field holding only blanks counts as an empty condition.
    emit conditionEntered(condition->text().trimmed());
}

std::vector<std::size_t> DataArea::chosenVariables() const {
    // From the selection's ranges, not its cells: every cell of a wide page selected is
    // millions of indexes.
    std::vector<std::size_t> variables;
    for (const QItemSelectionRange& range : dataGrid->selectionModel()->selection()) {
        // Grid column 0 is not a variable, so column c stands for variable c - 1. A range over
        // columns 0 to 3 starts at 1 and yields variables 0, 1 and 2.
        for (int column = std::max(range.left(), 1); column <= range.right(); ++column) {
            variables.push_back(static_cast<std::size_t>(column - 1));
        }
    }
    // Separate blocks of rows can cover the same columns. unique drops only neighbouring
    // duplicates, hence the sort: 2, 3, 2 becomes 2, 2, 3 and then 2, 3.
    std::sort(variables.begin(), variables.end());
    variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
    // With no variable's column in the selection, the variable last displayed as selected stands
    // in; before the first display there is none, and the result is empty.
    if (variables.empty() && shownSelection) {
        variables.push_back(static_cast<std::size_t>(*shownSelection));
    }
    return variables;
}

void DataArea::buildActions() {
    areaActions.valueLabels =
        toggle(this, translated("Show &value labels"), QKeySequence(Qt::CTRL | Qt::Key_L),
               translated("Show value labels instead of codes (Ctrl+L)"));
    areaActions.dates = toggle(
        this, translated("Show &dates"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
        translated("Show date and time variables as dates instead of numbers (Ctrl+Shift+D)"));
    areaActions.displayFormats =
        toggle(this, translated("Show display f&ormats"), {},
               translated("Show numbers as their display formats write them (1,234.57, $27,345.48, "
                          "12.5%) instead of every digit; exports stay exact"));
    connect(areaActions.displayFormats, &QAction::toggled, this, [this](bool on) {
        Presentation wanted = shown;
        wanted.displayFormats = on;
        emit presentationRequested(wanted);
    });
    areaActions.variableLabels = toggle(this, translated("Show variable &labels"), {}, {});
    connect(areaActions.valueLabels, &QAction::toggled, this, [this](bool on) {
        Presentation wanted = shown;
        wanted.valueLabels = on;
        emit presentationRequested(wanted);
    });
    connect(areaActions.dates, &QAction::toggled, this, [this](bool on) {
        Presentation wanted = shown;
        wanted.isoDates = on;
        emit presentationRequested(wanted);
    });
    connect(areaActions.variableLabels, &QAction::toggled, this,
            &DataArea::variableLabelHeadersRequested);

    areaActions.fitColumns = new QAction(translated("&Fit Columns to Contents"), this);
    connect(areaActions.fitColumns, &QAction::triggered, dataGrid, &DataGrid::fitAllColumns);
    // The copy shortcuts act only while the grid has the focus, so that a search field keeps its
    // own Ctrl+C; the Edit menu still shows them.
    areaActions.copy = new QAction(translated("&Copy"), this);
    areaActions.copy->setShortcut(QKeySequence::Copy);
    connect(areaActions.copy, &QAction::triggered, this, [this] { copySelection(false); });
    areaActions.copyWithLabels = new QAction(translated("Copy &with Labels"), this);
    areaActions.copyWithLabels->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(areaActions.copyWithLabels, &QAction::triggered, this, [this] { copySelection(true); });
    for (QAction* copy : {areaActions.copy, areaActions.copyWithLabels}) {
        copy->setShortcutContext(Qt::WidgetShortcut);
        dataGrid->addAction(copy);
    }
    // The selected variable's chart as a picture (PNG at twice the pixels, and SVG) for a report.
    areaActions.copyChart = new QAction(translated("Copy C&hart"), this);
    areaActions.copyChart->setEnabled(false);
    connect(areaActions.copyChart, &QAction::triggered, this,
            [this] { variableDetail->chart().copyToClipboard(); });
    areaActions.goToRow = new QAction(translated("&Go to Row\u2026"), this);
    areaActions.goToRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(areaActions.goToRow, &QAction::triggered, this, &DataArea::goToRowRequested);
    areaActions.findValue = new QAction(translated("Find &Value\u2026"), this);
    areaActions.findValue->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(areaActions.findValue, &QAction::triggered, this, &DataArea::findValueRequested);

    areaActions.filterRows = new QAction(translated("&Filter Rows\u2026"), this);
    areaActions.filterRows->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Whether the rows can be chosen now is the session's to say: asked through the window.
    connect(areaActions.filterRows, &QAction::triggered, this, &DataArea::filterRowsRequested);
    areaActions.showAllRows = new QAction(translated("Show All &Rows"), this);
    areaActions.showAllRows->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(areaActions.showAllRows, &QAction::triggered, showAll, &QToolButton::click);
    areaActions.sortAscending = new QAction(translated("Sort &Ascending"), this);
    areaActions.sortAscending->setToolTip(translated("Sort the rows by the selected variable"));
    areaActions.sortDescending = new QAction(translated("Sort &Descending"), this);
    for (auto [action, descending] : {std::pair{areaActions.sortAscending, false},
                                      std::pair{areaActions.sortDescending, true}}) {
        connect(action, &QAction::triggered, this, [this, descending] {
            if (shownSelection) {
                emit sortRequested(*shownSelection, false, descending);
            }
        });
    }
    areaActions.thenBy = new QAction(translated("&Then by Selected Variable"), this);
    areaActions.thenBy->setToolTip(
        translated("Add the selected variable to the sort, or turn its direction (Shift+click "
                   "on its header)"));
    connect(areaActions.thenBy, &QAction::triggered, this, [this] {
        if (shownSelection) {
            emit sortRequested(*shownSelection, true, std::nullopt);
        }
    });
    areaActions.weightBySelected = new QAction(translated("&Weight by Selected Variable"), this);
    areaActions.weightBySelected->setToolTip(
        translated("Weight the statistics and frequencies by the selected number variable, as "
                   "SPSS's WEIGHT BY does"));
    connect(areaActions.weightBySelected, &QAction::triggered, this, [this] {
        if (shownSelection) {
            emit weightRequested(static_cast<std::size_t>(*shownSelection));
        }
    });
    areaActions.noWeight = new QAction(translated("&Unweighted"), this);
    connect(areaActions.noWeight, &QAction::triggered, this,
            [this] { emit weightRequested(std::nullopt); });
    areaActions.details = toggle(this, translated("Show D&etails Below the Grid"),
                                 QKeySequence(Qt::CTRL | Qt::Key_D), {});
    areaActions.details->setChecked(true);
    connect(areaActions.details, &QAction::triggered, this, [this](bool on) {
        detailsChosen = on;
        chosenDetailHeight.reset();
        fitDetailHeight();
    });
    areaActions.documents = new QAction(translated("Docume&nts and Notes\u2026"), this);
    connect(areaActions.documents, &QAction::triggered, this, &DataArea::documentsRequested);
    areaActions.clearSort = new QAction(translated("&Clear Sort"), this);
    connect(areaActions.clearSort, &QAction::triggered, this, &DataArea::clearSortRequested);
    areaActions.hideVariables = new QAction(translated("&Hide Selected Variables"), this);
    areaActions.hideVariables->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    connect(areaActions.hideVariables, &QAction::triggered, this, [this] {
        // The keyboard stays in the grid, on the same row, in the column that takes the
        // hidden one's place.
        const bool inGrid = dataGrid->hasFocus();
        const int row = std::max(dataGrid->currentIndex().row(), 0);
        emit hideVariablesRequested(chosenVariables());
        if (inGrid && shownSelection && dataGrid->gridModel().rowCount() > 0) {
            dataGrid->focusCell(row, static_cast<int>(*shownSelection) + 1);
        }
    });
    areaActions.showAllVariables = new QAction(translated("Show &All Variables"), this);
    connect(areaActions.showAllVariables, &QAction::triggered, this,
            &DataArea::showAllVariablesRequested);
    areaActions.moveLeft = new QAction(translated("Move Variable Lef&t"), this);
    areaActions.moveLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp));
    connect(areaActions.moveLeft, &QAction::triggered, this,
            [this] { emit moveVariableRequested(-1); });
    areaActions.moveRight = new QAction(translated("Move Variable Ri&ght"), this);
    areaActions.moveRight->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown));
    connect(areaActions.moveRight, &QAction::triggered, this,
            [this] { emit moveVariableRequested(+1); });
}

void DataArea::display(const WindowState& state) {
    title->setText(QString::fromStdString(state.table->source()));
    const QString weighted = weightedText(state);
    size->setText((state.firstRowsOnly ? readingSizeText(*state.table) : sizeText(*state.table)) +
                  (weighted.isEmpty() ? QString() : " \u00B7 " + weighted));
    // The whole sentence of a catalog that could not be used, and of each part of the dictionary
    // that was left out (the header says there was one).
    QStringList warnings;
    if (!state.table->labelCatalog().warning.empty()) {
        warnings.push_back(QString::fromStdString(state.table->labelCatalog().warning));
    }
    for (const std::string& warning : state.table->dictionaryWarnings()) {
        warnings.push_back(shownText(warning));
    }
    if (!state.table->dictionaryWarnings().empty()) {
        size->setText(size->text() + " \u00B7 " +
                      translated("part of its dictionary could not be read"));
    }
    // Nothing short is shown silently: the header says so in words, the sentence in its tip.
    if (!state.table->cutShort().empty()) {
        warnings.push_front(shownText(state.table->cutShort()));
        size->setText(size->text() + " \u00B7 " +
                      translated("the file is cut short: what comes after the cut is not shown"));
    }
    sizeMustShow = !state.table->cutShort().empty();
    arrangeHeader();
    size->setToolTip(warnings.join("\n"));
    // A file's first rows take the table's place: where the user was is kept, for a read that
    // is cancelled or fails to put it back.
    if (!shownFirstRowsOnly && state.firstRowsOnly) {
        placeBeforeFirstRows = dataGrid->place();
        tableBeforeFirstRows = shownTable;
    }
    const bool firstRowsEnded = shownFirstRowsOnly && !state.firstRowsOnly;
    const bool backToBefore = firstRowsEnded && state.table.get() == tableBeforeFirstRows;
    // The whole table after its first rows: the user stays on the cell they were at.
    const bool wholeAfterFirstRows =
        firstRowsEnded && !backToBefore && state.table.get() != shownTable;
    shownFirstRowsOnly = state.firstRowsOnly;
    dataGrid->display(state.table, pageStart(state), landing == Landing::lastRow,
                      wholeAfterFirstRows, state.viewRows);
    dataGrid->gridModel().setSortKeys(state.view.sortKeys);
    dataGrid->showColumns(state.view.columns);
    // A new table starts with no condition; a condition applied elsewhere shows in the field.
    if (state.generation != tableGeneration) {
        tableGeneration = state.generation;
        condition->setText(conditionText(state));
    } else if (conditionText(state) != conditionShown && !condition->hasFocus()) {
        condition->setText(conditionText(state));
    }
    conditionShown = conditionText(state);
    conditionMistake->setText(state.conditionMistake);
    conditionMistake->setVisible(!state.conditionMistake.isEmpty());
    if (!state.conditionMistake.isEmpty() && condition->hasFocus()) {
        condition->setCursorPosition(static_cast<int>(state.mistakeColumn) - 1);
    }
    QString count = viewCountText(state);
    if (!count.isEmpty() && !state.conditionMistake.isEmpty()) {
        // The field holds the refused text; the rows and their count are the condition's before.
        count = translated("still %1 where %2").arg(count, conditionText(state));
    }
    viewCount->setText(count);
    viewCount->setVisible(!count.isEmpty());
    showAll->setVisible(state.viewRows != nullptr);
    condition->setEnabled(!state.firstRowsOnly);
    if (backToBefore) {
        dataGrid->returnTo(placeBeforeFirstRows);
    }
    if (!state.firstRowsOnly) {
        tableBeforeFirstRows = nullptr;
    }
    range->setText(state.firstRowsOnly ? readingRangeText(state.page, rowCount(state))
                                       : rangeText(state.page, rowCount(state)));
    previous->setEnabled(canGoToPreviousPage(state));
    next->setEnabled(canGoToNextPage(state));
    fitFilterBar();
    shown = state.view.presentation;
    dataGrid->gridModel().setPresentation(state.view.presentation);
    dataGrid->setVariableLabelHeaders(state.variableLabelHeaders);
    {
        const QSignalBlocker labels(areaActions.valueLabels);
        const QSignalBlocker dates(areaActions.dates);
        const QSignalBlocker formats(areaActions.displayFormats);
        const QSignalBlocker headers(areaActions.variableLabels);
        areaActions.valueLabels->setChecked(state.view.presentation.valueLabels);
        areaActions.dates->setChecked(state.view.presentation.isoDates);
        areaActions.displayFormats->setChecked(state.view.presentation.displayFormats);
        areaActions.variableLabels->setChecked(state.variableLabelHeaders);
    }
    if (landing != Landing::none) {
        // A page turned by the keyboard keeps a current cell, on the rows it lands on.
        const int rows = dataGrid->gridModel().rowCount();
        const QModelIndex at = dataGrid->currentIndex();
        const int column = at.isValid() ? at.column() : static_cast<int>(*state.selected) + 1;
        if (rows > 0) {
            dataGrid->focusCell(landing == Landing::lastRow ? rows - 1 : 0, column);
        }
    }
    if (state.table.get() != shownTable || state.selected != shownSelection) {
        shownTable = state.table.get();
        shownSelection = state.selected;
        dataGrid->revealVariable(*state.selected);
    }
    variableDetail->display(state.table, static_cast<std::size_t>(*state.selected), state.summary,
                            state.frequencies, state.view.presentation, state.distribution);
    areaActions.copyChart->setEnabled(variableDetail->chart().hasChart());
}

// row counts through all the rows on view, while the grid holds a single page: with a page
// starting at 400, row 417 is grid row 17. The page must therefore already be displayed. With no
// variable selected, column 1, the first variable's, is used.
void DataArea::reveal(std::int64_t row, bool wholeRow) {
    const int column = shownSelection ? static_cast<int>(*shownSelection) + 1 : 1;
    dataGrid->focusCell(static_cast<int>(row - dataGrid->gridModel().start()), column, wholeRow);
}

void DataArea::copySelection(bool withLabels) {
    Presentation presentation;
    if (withLabels) {
        presentation = {.valueLabels = true,
                        .isoDates = shown.isoDates,
                        .displayFormats = shown.displayFormats};
    }
    const QString text = dataGrid->selectedText(presentation);
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

QString DataArea::titleShown() const {
    // This is the whole text, even where the label draws it elided.
    return title->text();
}

QString DataArea::sizeShown() const {
    return size->text();
}

QString DataArea::rangeShown() const {
    return range->text();
}

void DataArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitDetailHeight();
    fitFilterBar();
}

void DataArea::fitFilterBar() {
    // The condition keeps room for one of some length; where the line has no more, the page
    // shown gives its words up first, and its buttons' tips say it.
    const QMargins margins = filterBar->contentsMargins();
    int needed = condition->fontMetrics().averageCharWidth() * 28 + margins.left() +
                 margins.right() + range->sizeHint().width() + previous->sizeHint().width() +
                 next->sizeHint().width() + 12 + 5 * filterBar->spacing();
    for (const QWidget* part : {static_cast<QWidget*>(viewCount), static_cast<QWidget*>(showAll)}) {
        if (!part->isHidden()) {
            needed += part->sizeHint().width();
        }
    }
    const bool fits = dataGrid->width() >= needed;
    range->setVisible(fits);
    const QString page = fits ? QString() : " (" + range->text() + ")";
    previous->setToolTip(translated("Previous 200 rows") + page);
    next->setToolTip(translated("Next 200 rows") + page);
}

void DataArea::fitDetailHeight() {
    const int shared = split->height() - split->handleWidth();
    if (shared <= 0) {
        return;
    }
    // Logical pixels: at a scale factor of 2 the same window holds half as many.
    const int lineHeight = fontMetrics().height();
    // On a short window the header is one tight line, and the detail block folds unless asked
    // for: the rows come first.
    const bool shortWindow = window()->height() < lineHeight * shortWindowLines;
    shortHeader = shortWindow;
    roomyHeader = window()->height() >= lineHeight * roomyWindowLines;
    arrangeHeader();
    int detailHeight = 0;
    if (detailsChosen.value_or(!shortWindow)) {
        // Its name, labels and statistics; the frequencies scroll below them.
        const int content = detailPane->widget()->sizeHint().height();
        detailHeight = std::min(content, shared * 18 / 100);
        if (chosenDetailHeight && *chosenDetailHeight > 0) {
            // Dragged taller is the user's to choose, up to leaving the grid half.
            detailHeight = std::min(*chosenDetailHeight, shared / 2);
        }
        // Never less than its statistics and its chart need to be read whole.
        detailHeight = std::max(detailHeight, std::min(lineHeight * 10, shared / 3));
    }
    areaActions.details->setChecked(detailHeight > 0);
    fitting = true;
    split->setSizes({shared - detailHeight, detailHeight});
    fitting = false;
    variableDetail->fitChartTo(detailHeight);
}

void DataArea::arrangeHeader() {
    const int margin = shortHeader ? 6 : roomyHeader ? 16 : 10;
    header->setContentsMargins(margin, margin, margin, margin);
    title->setFont(roomyHeader ? scaledFont(font(), titleScale, QFont::DemiBold)
                               : scaledFont(font(), shortHeader ? 1.0 : 1.2, QFont::DemiBold));
    // Below a roomy height the header is one line, the name and then the size at its end, when
    // both fit; a size too long for that (a file cut short says so) goes under the name, whole.
    const int spacing = 12;
    const int room = width() - 2 * margin - spacing;
    const bool fitsBeside =
        title->sizeHint().width() + size->fontMetrics().horizontalAdvance(size->text()) <= room;
    const bool oneLine = !roomyHeader && fitsBeside;
    header->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    header->setSpacing(oneLine ? spacing : shortHeader ? 2 : 4);
    header->setStretch(0, oneLine ? 1 : 0);
    size->setAlignment(oneLine ? Qt::AlignRight | Qt::AlignVCenter
                               : Qt::AlignLeft | Qt::AlignVCenter);
    size->setWordWrap(!oneLine);
    // On a short window the size shows only where it costs no line of its own, or must.
    size->setVisible(sizeMustShow || !shortHeader || oneLine);
}

QString DataArea::viewCountShown() const {
    return viewCount->isVisible() ? viewCount->text() : QString();
}

QString DataArea::conditionMistakeShown() const {
    // isVisible is also false while a parent is hidden, so a mistake is given only when the label
    // can be seen.
    return conditionMistake->isVisible() ? conditionMistake->text() : QString();
}

} // namespace lumetra::app
