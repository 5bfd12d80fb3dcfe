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

    // The workflows. Opening and exporting do nothing while busy.
    void openTable(const std::filesystem::path& file);
    void chooseAndOpen();
    void loadSample();
    void exportTable(TableFormat format);
    void batchExport(TableFormat format);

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
};

} // namespace lumetra::app
