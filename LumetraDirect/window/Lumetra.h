#pragma once

#include "LumetraDirect/panels/Panels.h"
#include "LumetraDirect/session/TableSession.h"

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

class QStackedWidget;
class QToolBar;
class QToolButton;

namespace lumetra::app {

class AppendDialog;
class BusyOverlay;
class ComparisonPanel;
class DataArea;
class DictionarySidebar;
class EmptyState;

// One window: a composition of the dictionary, the data area and the busy overlay around one
// TableSession, which holds the table and does the work. The window asks the user (panels,
// alerts, the question before throwing work away) and shows the session's state.
class Lumetra : public QMainWindow {
    Q_OBJECT
public:
    // sampleFile: "Field survey.sav" where the application keeps it (it may be missing).
    explicit Lumetra(std::filesystem::path sampleFile,
                     std::unique_ptr<Panels> panels = makeDialogPanels(),
                     QWidget* parent = nullptr);
    ~Lumetra() override;

    TableSession& session() { return tableSession; }
    const WindowState& state() const { return tableSession.state(); }

    // The workflows that ask the user first. encoding reads the file's texts in another encoding
    // than it declares.
    void openTable(const std::filesystem::path& file, const QString& encoding = {});
    // A file named on the command line, whose read began before the window.
    void openTable(std::shared_ptr<EarlyOpen> early);
    void chooseAndOpen();
    // File ▸ Open Damaged File…: a file cut short or damaged opens with the rows before its end.
    void chooseAndOpenDamaged();
    void loadSample();
    // The codebook of what is shown, as an HTML page the user names.
    void exportCodebook();
    // File ▸ Compare With…: the open table against a file the user chooses.
    void compareWith();
    // File ▸ Append Files…: files the user chooses, their plan shown, then stacked into the
    // window or into a file.
    void appendFiles();
    // The plan's dialog, while it is open.
    AppendDialog* appendShown() const;
    // The panel of the comparison shown, if one is open.
    ComparisonPanel* comparisonShown() const;
    void exportTable(TableFormat format);
    void batchExport(TableFormat format);
    // Asks for an encoding and reads the open file again in it; the table stays if that fails.
    void reopenWithEncoding();
    // Asks for a SAS format catalog and reads the open SAS table again with its value labels.
    void chooseLabelCatalog();
    // Asks for a row number, turns to its page and selects it there.
    void goToRow();
    // Turns to the row's page and makes it current: the whole row, or its cell of the chosen
    // variable.
    void goToRow(std::int64_t rowNumber, bool wholeRow = true);
    // Asks what to find, then finds the next row whose cell of the selected variable shows it,
    // off the GUI thread, from the selected row (else the page's first) onward, wrapping once.
    void findValue();
    void findValue(const QString& query);

    // Closes without asking, stopping whatever runs (the application is told to end).
    void closeWithoutAsking();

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

signals:
    // Ctrl+N: the application makes another window.
    void newWindowRequested();
    // The window's state has been shown again.
    void updated();

protected:
    // A data file dropped on the window opens in it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // An export or a batch is not thrown away without asking; whatever runs is stopped first.
    void closeEvent(QCloseEvent* event) override;
    // A short window (a small screen, a scale factor of 2) gives the toolbar's height to the
    // rows: everything on it is in the menus too.
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenusAndToolbar();
    void fitToScreen();
    // Shows what the session's state says.
    void showState();
    // The comparison's panel beside the window, and its differing cells marked in the grid.
    void showComparison(std::shared_ptr<const TableComparison> comparison);
    void showAppendPlan(const std::vector<std::filesystem::path>& files,
                        std::shared_ptr<const std::vector<AppendSource>> sources);

    TableSession tableSession;
    std::filesystem::path sampleFile;
    std::unique_ptr<Panels> panels;
    std::function<void(const QString&)> presentAlert;
    std::uint64_t alertShownFor = 0; // the number of the message last shown
    QPointer<QWidget> focusBeforeWork;
    // Takes the question "stop and close?" away while it is up.
    Panels::Dismissal dismissStopQuestion;

    DictionarySidebar* dictionary;
    QStackedWidget* detailColumn;
    DataArea* data;
    EmptyState* empty;
    BusyOverlay* overlay;
    QToolButton* exportMenuButton;
    QToolBar* toolbar = nullptr;
    QAction* reopenAction;
    QAction* tagUserMissingAction = nullptr;
    QAction* catalogAction;
    QPointer<ComparisonPanel> comparisonPanel;
    QPointer<AppendDialog> appendDialog;
    QAction* appendAction = nullptr;
    // The table the comparison shown is of: another table shown ends it.
    const DataTable* comparedTable = nullptr;
};

} // namespace lumetra::app
