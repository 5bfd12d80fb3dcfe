#pragma once

#include "LumetraDirect/window/WindowState.h"
#include "LumetraDirect/workflows/Panels.h"
#include "LumetraDirect/workflows/SummaryTask.h"
#include "LumetraDirect/workflows/WorkProgress.h"

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>

class QStackedWidget;
class QToolButton;
class QAction;

namespace lumetra::app {

class BusyOverlay;
class DataArea;
class DictionarySidebar;
class EmptyState;

// One window: its state, and the widgets that show it. Every change of state goes through
// update(), which derives what is on screen from the fields.
class Lumetra : public QMainWindow {
    Q_OBJECT
public:
    // sampleFile: "Field survey.sav" where the application keeps it (it may be missing).
    explicit Lumetra(std::filesystem::path sampleFile,
                     std::unique_ptr<Panels> panels = makeDialogPanels(),
                     QWidget* parent = nullptr);
    ~Lumetra() override;

    const WindowState& state() const { return current; }

    // The workflows. Opening and exporting do nothing while busy. encoding reads the file's texts
    // in another encoding than it declares.
    void openTable(const std::filesystem::path& file, const QString& encoding = {});
    void chooseAndOpen();
    void loadSample();
    void exportTable(TableFormat format);
    void batchExport(TableFormat format);

    // Asks for an encoding and reads the open file again in it; the table stays if that fails.
    void reopenWithEncoding();

    // Per-window ways of showing the cells and headers; the page is shown again at once.
    void showValueLabels(bool on);
    void showDates(bool on);
    void showVariableLabels(bool on);
    // Puts the grid's selected cells on the clipboard as tab-separated text: as stored, or with
    // labels (and dates, when shown) instead.
    void copySelection(bool withLabels);
    // Asks for a row number, turns to its page and selects it there.
    void goToRow();
    void goToRow(std::int64_t rowNumber);
    // Asks what to find, then finds the next row whose cell of the selected variable shows it,
    // off the GUI thread, from the selected row (else the page's first) onward, wrapping once.
    void findValue();
    void findValue(const QString& query);

    void select(std::optional<std::int64_t> variable);
    void setQuery(const QString& query);
    void turnPage(int direction);
    void dismissMessage();
    // Stops the running open, export or batch: the previous table stays, the destination stays as
    // it was, nothing is said.
    void cancelWork();

    // How files are read; tests put a misbehaving reader in.
    void setReaderOptions(ReaderProcessOptions options) { readerOptions = std::move(options); }

    // How a message reaches the user; tests record it instead of showing a dialog.
    void setAlertPresenter(std::function<void(const QString&)> present) {
        presentAlert = std::move(present);
    }

    // The pieces, for tests and screenshots.
    DataArea& dataArea() { return *data; }
    DictionarySidebar& sidebar() { return *dictionary; }
    EmptyState& emptyState() { return *empty; }
    bool showsDataArea() const;
    bool showsBusyOverlay() const;
    BusyOverlay& busyOverlay() { return *overlay; }
    QToolButton& exportButton() { return *exportMenuButton; }
    QAction& valueLabelsAction() { return *valueLabelsToggle; }
    SummaryTask& summaryTask() { return statistics; }

signals:
    // Ctrl+N: the application makes another window.
    void newWindowRequested();
    // The window's state has been shown again.
    void updated();

protected:
    // A data file dropped on the window opens in it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenusAndToolbar();
    void update();
    void restartStatistics();
    // Turns to the page holding row (0-based) and selects it, or its cell of the selected
    // variable; either way that cell becomes the current one.
    void reveal(std::int64_t row, bool wholeRow);
    void fail(const QString& sentence);
    // Sets busy and shows the overlay following a fresh WorkProgress, which it returns.
    WorkProgress startWork();
    // Clears busy; the message for a failure, none for a cancelled work.
    void finishWork(const std::exception_ptr& failure, const std::function<QString()>& sentence);

    WindowState current;
    std::filesystem::path sampleFile;
    std::unique_ptr<Panels> panels;
    SummaryTask statistics;
    WorkProgress work;
    ReaderProcessOptions readerOptions;
    QString statisticsKey;
    std::function<void(const QString&)> presentAlert;
    bool alertShown = false;

    DictionarySidebar* dictionary;
    QStackedWidget* detailColumn;
    DataArea* data;
    EmptyState* empty;
    BusyOverlay* overlay;
    QToolButton* exportMenuButton;
    QAction* valueLabelsToggle = nullptr;
    QAction* datesToggle = nullptr;
    QAction* variableLabelsToggle = nullptr;
    QString lastFind;
};

} // namespace lumetra::app
