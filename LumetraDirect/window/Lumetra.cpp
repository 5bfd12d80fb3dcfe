#include "LumetraDirect/window/Lumetra.h"

#include "LumetraDirect/dictionary/ComparisonPanel.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/dictionary/DocumentsPanel.h"
#include "LumetraDirect/dictionary/ResponseSetPanel.h"
#include "LumetraDirect/panels/EncodingChoices.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/widgets/TitleRoom.h"
#include "LumetraDirect/window/BusyOverlay.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/EmptyState.h"
#include "LumetraDirect/window/WindowSizes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace lumetra::app {

Lumetra::Lumetra(std::filesystem::path sampleFile, std::unique_ptr<Panels> panels, QWidget* parent)
    : QMainWindow(parent), sampleFile(std::move(sampleFile)), panels(std::move(panels)) {
    setWindowTitle(tr("Lumetra"));
    fitToScreen();

    auto* central = new QWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    dictionary = new DictionarySidebar(splitter);
    dictionary->setMinimumWidth(170);
    dictionary->setMaximumWidth(260);
    detailColumn = new QStackedWidget(splitter);
    data = new DataArea(detailColumn);
    empty = new EmptyState(detailColumn);
    detailColumn->addWidget(data);
    detailColumn->addWidget(empty);
    splitter->addWidget(dictionary);
    splitter->addWidget(detailColumn);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setSizes({198, 1082});
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    setCentralWidget(central);
    overlay = new BusyOverlay(central);
    // Tab and Shift+Tab go round the panes: search, dictionary, the rows' condition (and "Show
    // all rows" when shown), grid, paging, detail block.
    setTabOrder(&dictionary->searchField(), &dictionary->list());
    setTabOrder(&dictionary->list(), &data->conditionField());
    setTabOrder(&data->conditionField(), &data->showAllButton());
    setTabOrder(&data->showAllButton(), &data->grid());

    presentAlert = [this](const QString& text) {
        auto* alert =
            new QMessageBox(QMessageBox::NoIcon, tr("Lumetra"), text, QMessageBox::Ok, this);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        leaveRoomForTitle(*alert);
        connect(alert, &QMessageBox::finished, this, [this] { tableSession.dismissMessage(); });
        alert->open();
    };

    buildMenusAndToolbar();
    setAcceptDrops(true);

    connect(&tableSession, &TableSession::changed, this, &Lumetra::showState);
    connect(&tableSession, &TableSession::jobStarted, this, [this] {
        overlay->follow(tableSession.progress(), *tableSession.runningJob(),
                        tableSession.jobSubject());
    });
    connect(&tableSession, &TableSession::jobEnded, this, [this] {
        if (dismissStopQuestion) {
            dismissStopQuestion();
        }
    });
    connect(&tableSession, &TableSession::readyToClose, this, &QWidget::close);
    // A file written well is said where the window's state is said, without an alert to answer.
    QStatusBar* status = statusBar();
    status->hide(); // its room is the rows' but for the while a word is shown
    connect(status, &QStatusBar::messageChanged, status,
            [status](const QString& message) { status->setVisible(!message.isEmpty()); });
    connect(&tableSession, &TableSession::exported, status,
            [status](const QString& sentence) { status->showMessage(sentence, 20000); });
    connect(&tableSession, &TableSession::rowRevealed, data, &DataArea::reveal);
    // Queued: the report is shown once the export has ended, not from inside its last step.
    connect(
        &tableSession, &TableSession::conversionReported, this,
        [this](const QString& heading, const QString& changes) {
            this->panels->showConversionReport(this, heading, changes);
        },
        Qt::QueuedConnection);
    connect(dictionary, &DictionarySidebar::queryEdited, &tableSession, &TableSession::setQuery);
    connect(dictionary, &DictionarySidebar::variableChosen, &tableSession, &TableSession::select);
    connect(data, &DataArea::variableChosen, &tableSession,
            [this](std::int64_t variable) { tableSession.select(variable); });
    connect(data, &DataArea::pageRequested, &tableSession,
            [this](int direction) { tableSession.turnPage(direction); });
    connect(data, &DataArea::presentationRequested, &tableSession, &TableSession::setPresentation);
    connect(data, &DataArea::weightRequested, &tableSession, &TableSession::setWeight);
    connect(data, &DataArea::responseSetRequested, &tableSession, &TableSession::countResponseSet);
    connect(&tableSession, &TableSession::compared, this, &Lumetra::showComparison);
    connect(&tableSession, &TableSession::appendPlanned, this, &Lumetra::showAppendPlan);
    connect(&tableSession, &TableSession::responseSetCounted, this,
            [this](const ResponseSet& set, const ResponseSetTable& counts, const QString& rows) {
                showResponseSet(this, set, counts, rows);
            });
    connect(data, &DataArea::documentsRequested, this, [this] {
        if (state().table) {
            showDocuments(this, *state().table);
        }
    });
    connect(data, &DataArea::variableLabelHeadersRequested, &tableSession,
            &TableSession::setVariableLabelHeaders);
    connect(data, &DataArea::goToRowRequested, this, qOverload<>(&Lumetra::goToRow));
    connect(data, &DataArea::findValueRequested, this, qOverload<>(&Lumetra::findValue));
    connect(data, &DataArea::tableEdgeRequested, this, [this](bool last, std::int64_t variable) {
        if (tableSession.admits(Intent::goToRow)) {
            // The first or last cell shown: a condition or a sort decides the row, the order and
            // hiding of the columns the variable.
            if (variable >= 0) {
                tableSession.select(variable);
            }
            goToRow(fileRow(state(), last ? rowCount(state()) - 1 : 0) + 1, false);
        }
    });
    connect(data, &DataArea::conditionEntered, &tableSession, &TableSession::filterRows);
    connect(data, &DataArea::filterRowsRequested, this, [this] {
        if (tableSession.admits(Intent::chooseRows)) {
            data->focusCondition();
        }
    });
    connect(data, &DataArea::clearSortRequested, this,
            [this] { tableSession.chooseRows(conditionText(state()), {}); });
    connect(data, &DataArea::showAllRowsRequested, &tableSession, &TableSession::showAllRows);
    connect(data, &DataArea::sortRequested, this,
            [this](std::int64_t variable, bool adding, std::optional<bool> descending) {
                const auto column = static_cast<std::size_t>(variable);
                if (descending) {
                    tableSession.chooseRows(conditionText(state()), {{column, *descending}});
                } else {
                    tableSession.sortBy(column, adding);
                }
            });
    connect(data, &DataArea::hideVariablesRequested, &tableSession, &TableSession::hideVariables);
    connect(data, &DataArea::showAllVariablesRequested, &tableSession,
            &TableSession::showAllVariables);
    connect(data, &DataArea::moveVariableRequested, this, [this](int steps) {
        if (const auto selected = state().selected) {
            tableSession.moveVariable(static_cast<std::size_t>(*selected), steps);
        }
    });
    connect(empty, &EmptyState::loadSampleRequested, this, &Lumetra::loadSample);
    connect(overlay, &BusyOverlay::cancelRequested, &tableSession, &TableSession::cancel);
    showState();
}

Lumetra::~Lumetra() = default;

// Without a screen the room is a null rectangle: windowSizesFor is given an empty size and the
// window is not moved.
void Lumetra::fitToScreen() {
    // Never larger than the screen: at a scale factor of 2 a small screen has room for less than
    // the minimum itself.
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    const WindowSizes sizes = windowSizesFor(room.size());
    setMinimumSize(sizes.minimum);
    resize(sizes.first);
    // In the middle of the room, so that neither the title bar nor the bottom edge is off screen.
    if (room.isValid()) {
        // In a room of 1920 by 1040 at 0,0 the centre is 959,519, so a window of 1280 by 800 goes
        // to 319,119.
        move(room.center() - QPoint(sizes.first.width() / 2, sizes.first.height() / 2));
    }
}

void Lumetra::showState() {
    const WindowState& current = tableSession.state();
    // A comparison is of the table it was made of: another one shown ends it and its marks.
    if (comparisonPanel && current.table.get() != comparedTable) {
        comparisonPanel->close();
    }
    setWindowTitle(
        current.table ? tr("%1 \u2014 Lumetra")
                            .arg(shownText(
                                std::filesystem::path(current.table->source()).filename().string()))
                      : tr("Lumetra"));
    dictionary->display(current.table, current.searchTexts, current.query, current.selected,
                        current.view.columns);
    if (hasValidSelection(current)) {
        data->display(current);
        detailColumn->setCurrentWidget(data);
    } else {
        detailColumn->setCurrentWidget(empty);
    }
    // Each action is offered as the session says its intent is: allowed, or refused with a
    // sentence it says when asked anyway ("Open a table first.", "… is still being read …").
    const auto offered = [this](Intent intent) {
        return tableSession.availability(intent).offered();
    };
    const DataAreaActions& tableActions = data->actions();
    for (QAction* action :
         {tableActions.copy, tableActions.copyWithLabels, tableActions.fitColumns,
          tableActions.hideVariables, tableActions.moveLeft, tableActions.moveRight}) {
        action->setEnabled(offered(Intent::arrangeVariables));
    }
    tableActions.showAllVariables->setEnabled(offered(Intent::arrangeVariables) &&
                                              !current.view.columns.empty());
    for (QAction* action : {tableActions.filterRows, tableActions.sortAscending,
                            tableActions.sortDescending, tableActions.thenBy}) {
        action->setEnabled(offered(Intent::chooseRows));
    }
    // Undoing is offered where there is something to undo.
    tableActions.clearSort->setEnabled(offered(Intent::chooseRows) &&
                                       !current.view.sortKeys.empty());
    tableActions.showAllRows->setEnabled(offered(Intent::chooseRows) &&
                                         (current.viewRows || !current.view.sortKeys.empty()));
    tableActions.goToRow->setEnabled(offered(Intent::goToRow));
    tableActions.findValue->setEnabled(offered(Intent::findValue));
    const bool numberSelected =
        current.table && current.selected &&
        current.table->variables().at(static_cast<std::size_t>(*current.selected)).isNumeric();
    tableActions.weightBySelected->setEnabled(numberSelected && offered(Intent::weigh));
    tableActions.noWeight->setEnabled(current.view.weight.has_value() && offered(Intent::weigh));
    tableActions.documents->setEnabled(current.table && !documentsText(*current.table).isEmpty());
    reopenAction->setEnabled(offered(Intent::reopen));
    catalogAction->setEnabled(offered(Intent::chooseCatalog));
    appendAction->setEnabled(offered(Intent::append));
    // The button and the File menu's Export entry share the menu, which holds both exports.
    const bool exports = offered(Intent::exportTable) || offered(Intent::batchExport);
    exportMenuButton->setEnabled(exports);
    exportMenuButton->menu()->menuAction()->setEnabled(exports);
    const bool wasBusy = overlay->isVisibleTo(this);
    const bool wasCompact = overlay->isCompact();
    const bool overlayHadFocus = overlay->isAncestorOf(QApplication::focusWidget());
    const bool bandHadFocus = wasCompact && overlayHadFocus;
    // Beside first rows in use, and while a file is written, the table stays there to be used:
    // the work is a band along the bottom, not a veil over everything.
    const bool exporting = tableSession.runningJob() == JobKind::exporting;
    overlay->setCompact(current.busy && (current.firstRowsOnly || exporting));
    overlay->setVisible(current.busy);
    if (current.busy) {
        overlay->raise();
        if (!wasBusy && exporting) {
            focusBeforeWork = nullptr; // the keyboard stays where it is, with the table
        } else if (!wasBusy) {
            // Where the keyboard was goes back there when the work is done (a sort asked for
            // from the grid leaves the keyboard in the grid).
            focusBeforeWork = QApplication::focusWidget();
            overlay->takeFocus();
        } else if (current.firstRowsOnly && !wasCompact) {
            data->grid().setFocus(Qt::OtherFocusReason); // the first rows are there to be used
        }
    } else if (bandHadFocus && hasValidSelection(current)) {
        data->grid().setFocus(Qt::OtherFocusReason); // Cancel went with the band: back to the grid
    } else if (wasBusy && !wasCompact && overlayHadFocus && focusBeforeWork &&
               focusBeforeWork->isVisible() && focusBeforeWork->isEnabled() &&
               !overlay->isAncestorOf(focusBeforeWork)) {
        focusBeforeWork->setFocus(Qt::OtherFocusReason);
    }
    if (!current.busy) {
        focusBeforeWork.clear();
    }
    if (!current.message.isEmpty() && current.messageNumber != alertShownFor) {
        alertShownFor = current.messageNumber;
        presentAlert(current.message);
    }
    emit updated();
}

void Lumetra::openTable(const std::filesystem::path& file, const QString& encoding) {
    tableSession.open(file, encoding);
}

void Lumetra::openTable(std::shared_ptr<EarlyOpen> early) {
    tableSession.open(std::move(early));
}

void Lumetra::chooseAndOpen() {
    // The panel shows even while busy; the session then drops the choice.
    const QStringList files = panels->openFiles(this, false);
    // An empty list means nothing was chosen; otherwise only the first file is opened.
    if (!files.isEmpty()) {
        openTable(files.front().toStdString());
    }
}

void Lumetra::chooseAndOpenDamaged() {
    const QStringList files = panels->openFiles(this, false);
    if (!files.isEmpty()) {
        tableSession.open(files.front().toStdString(), {}, {}, true);
    }
}

void Lumetra::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (toolbar != nullptr) {
        toolbar->setVisible(height() >= fontMetrics().height() * shortWindowLines);
    }
}

void Lumetra::loadSample() {
    std::error_code error;
    // With an error code this call returns false instead of throwing, so a missing path, a folder
    // and a failed look-up all end in the same message.
    if (!std::filesystem::is_regular_file(sampleFile, error)) {
        tableSession.fail(tr("The sample is missing."));
        return;
    }
    openTable(sampleFile);
}

void Lumetra::reopenWithEncoding() {
    const WindowState& current = state();
    if (!tableSession.admits(Intent::reopen)) {
        return;
    }
    const QStringList choices = textEncodingChoices();
    // A file refused for its encoding is the one to read in another.
    if (!current.refusedForItsEncoding.empty()) {
        if (const auto encoding =
                panels->chooseEncoding(this, choices, encodingChoiceFor(choices, {}))) {
            tableSession.open(current.refusedForItsEncoding, *encoding);
        }
        return;
    }
    // The encoding the texts are shown in now: the one asked for, else the one the file declares.
    const std::string& asked = current.table->textDecoding().encoding;
    const QString now = encodingChoiceFor(
        choices, QString::fromStdString(asked.empty() ? current.table->fileEncoding() : asked));
    if (const auto encoding = panels->chooseEncoding(this, choices, now)) {
        // A damaged file read again stays open for the rows it has.
        tableSession.open(current.file, *encoding, current.catalog,
                          !current.table->cutShort().empty());
    }
}

void Lumetra::chooseLabelCatalog() {
    const WindowState& current = state();
    if (!tableSession.admits(Intent::chooseCatalog)) {
        return;
    }
    if (const auto catalog = panels->chooseCatalog(this)) {
        tableSession.open(current.file, current.encoding, catalog->toStdString());
    }
}

void Lumetra::exportTable(TableFormat format) {
    const WindowState& current = state();
    if (!tableSession.admits(Intent::exportTable)) {
        return;
    }
    const std::filesystem::path source = current.table->source();
    const QString suggested =
        QString::fromStdString(source.stem().string() + "." + std::string(rawValue(format)));
    if (const auto destination = panels->saveFile(this, suggested, format)) {
        // A name whose extension names another format Lumetra writes says what was meant:
        // "w1.parquet" typed in the panel of SAS transport files is a Parquet file, not a
        // transport file under a Parquet name.
        const std::filesystem::path path = destination->toStdString();
        const std::string extension =
            QString::fromStdString(path.extension().string()).toLower().toStdString();
        const std::optional<TableFormat> named =
            extension.size() > 1 ? tableFormatFromRawValue(extension.substr(1)) : std::nullopt;
        tableSession.exportTable(named.value_or(format), path);
    }
}

void Lumetra::exportCodebook() {
    if (!tableSession.admits(Intent::exportTable)) {
        return;
    }
    const std::filesystem::path source = state().table->source();
    const QString suggested = QString::fromStdString(source.stem().string() + "-codebook.html");
    if (const auto destination = panels->saveCodebook(this, suggested)) {
        tableSession.exportCodebook(destination->toStdString());
    }
}

void Lumetra::batchExport(TableFormat format) {
    if (!tableSession.admits(Intent::batchExport)) {
        return;
    }
    const QStringList files = panels->openFiles(this, true);
    if (files.isEmpty()) {
        return;
    }
    const auto folder = panels->chooseFolder(this);
    if (!folder) {
        return;
    }
    std::vector<std::filesystem::path> sources;
    for (const QString& file : files) {
        sources.emplace_back(file.toStdString());
    }
    tableSession.batchExport(sources, folder->toStdString(), format);
}

void Lumetra::goToRow() {
    const WindowState& current = state();
    if (!tableSession.admits(Intent::goToRow)) {
        return;
    }
    // Rows keep their numbers in the file, whatever rows are shown.
    if (const auto row = panels->askRowNumber(this, current.table->rowCount())) {
        goToRow(*row);
    }
}

// Takes the 1-based number the user sees and gives the session a 0-based row: 1 becomes 0.
void Lumetra::goToRow(std::int64_t rowNumber, bool wholeRow) {
    tableSession.goToRow(rowNumber - 1, wholeRow);
}

void Lumetra::findValue() {
    const WindowState& current = state();
    if (!tableSession.admits(Intent::findValue)) {
        return;
    }
    const QString name = shownText(selectedVariable(current).name);
    if (const auto query = panels->askFindText(this, name, tableSession.lastFindQuery())) {
        findValue(*query);
    }
}

void Lumetra::findValue(const QString& query) {
    const WindowState& current = state();
    // From the row after the selected one on this page, else from the page's first row.
    std::int64_t from = pageStart(current);
    const QModelIndex at = data->grid().currentIndex();
    if (at.isValid() && data->grid().selectionModel()->isSelected(at)) {
        from += at.row() + 1;
    }
    tableSession.findValue(query, from);
}

// Leaves out the question closeEvent puts. If work is still running, closeWhenIdle returns false
// and readyToClose closes the window later.
void Lumetra::closeWithoutAsking() {
    if (tableSession.closeWhenIdle()) {
        close();
    }
}

void Lumetra::closeEvent(QCloseEvent* event) {
    // An open or a find is simply stopped; an export or a batch is work the user waits for.
    if (tableSession.asksBeforeStopping()) {
        // Returns once the question is answered or dismissed; the function it hands over lets
        // jobEnded dismiss it meanwhile.
        const bool stop = panels->confirmStopWork(
            this, tr("An export is running. Stop it and close the window?"),
            [this](Panels::Dismissal dismiss) { dismissStopQuestion = std::move(dismiss); });
        // Cleared at once, or a later jobEnded would try to dismiss a question that is gone.
        dismissStopQuestion = nullptr;
        // A refusal counts only while a job still runs; if the export ended in the meantime,
        // closing goes on.
        if (!stop && tableSession.runningJob()) {
            event->ignore();
            return;
        }
    }
    // The window stays until the work has stopped and removed what it staged; work that ended
    // while the question was up leaves nothing to stop.
    if (tableSession.closeWhenIdle()) {
        QMainWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}

// Qt delivers the drop only if the drag is accepted here, so this test and the one in dropEvent
// should stay alike.
void Lumetra::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void Lumetra::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        // Further files in the same drop are ignored.
        openTable(urls.front().toLocalFile().toStdString());
        event->acceptProposedAction();
    }
}

bool Lumetra::showsDataArea() const {
    return detailColumn->currentWidget() == data;
}

bool Lumetra::showsBusyOverlay() const {
    return overlay->isVisibleTo(this);
}

} // namespace lumetra::app
