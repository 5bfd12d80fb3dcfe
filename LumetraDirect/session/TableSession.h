#pragma once

#include "LumetraCore/append/AppendPlan.h"
#include "LumetraCore/compare/Comparison.h"
#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/table/ResponseSetTable.h"
#include "LumetraDirect/session/EarlyOpen.h"
#include "LumetraDirect/session/Intent.h"
#include "LumetraDirect/session/WindowState.h"
#include "LumetraDirect/tasks/Background.h"
#include "LumetraDirect/tasks/KeyedTask.h"
#include "LumetraDirect/tasks/PostGate.h"
#include "LumetraDirect/tasks/SummaryTask.h"
#include "LumetraDirect/tasks/WorkProgress.h"

#include <QObject>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace lumetra::app {

// What the one running piece of work of a window is doing.
enum class JobKind { open, exporting, batch, find, view, count };

// One window's table and everything done with it, without any widget: the state, the one running
// job (an open, an export, a batch, a find) with its progress and its cancellation, and the
// statistics of the selected variable. The window shows what this says and asks the user; tests
// drive it directly.
class TableSession : public QObject {
    Q_OBJECT
public:
    explicit TableSession(QObject* parent = nullptr);
    ~TableSession() override;

    const WindowState& state() const { return current; }
    // The running job, if any, and how far it has come.
    std::optional<JobKind> runningJob() const { return job; }
    const WorkProgress& progress() const { return work; }
    // What the running job is at, for the user: "Reading “survey.sav”…".
    const QString& jobSubject() const { return subject; }
    SummaryTask& statistics() { return statisticsTask; }

    // How files are read; tests put a misbehaving reader in.
    void setReaderOptions(HelperOptions options) { readerOptions = std::move(options); }
    // Exports and batches to Stata and SAS transport files write SPSS's user-missing codes as
    // the target's tagged missing values (.a, .b, …) instead of plain values.
    void setUserMissingAsTagged(bool tagged) { userMissingAsTagged = tagged; }

    // Whether an intent may be asked now, or why not (Intent.h). Every intent below checks it
    // itself; the window enables its actions from it.
    Availability availability(Intent intent) const;
    // Whether the intent may go on now; if not, says its refusal when it has one.
    bool admits(Intent intent);

    // The jobs. Each does nothing while another runs (and returns false then). A failure becomes
    // the state's message; a cancelled job says nothing and leaves everything as it was.
    // A SAS table takes its value labels from `catalog` when one is named; a catalog the user
    // chose that cannot be used is said in a message, and the table opens without its labels.
    // partial: a file cut short or damaged opens with the rows before its end (and says so)
    // instead of being refused.
    bool open(const std::filesystem::path& file, const QString& encoding = {},
              const std::filesystem::path& catalog = {}, bool partial = false);
    // The same for a file whose read began before the window (see EarlyOpen).
    bool open(std::shared_ptr<EarlyOpen> early);
    bool exportTable(TableFormat format, const std::filesystem::path& destination);
    // The codebook of what is shown (its variables, its rows, its weight) as an HTML page, as
    // an export job: the same progress, stop and failure sentences.
    bool exportCodebook(const std::filesystem::path& destination);
    bool batchExport(const std::vector<std::filesystem::path>& sources,
                     const std::filesystem::path& folder, TableFormat format);
    // Finds the next row from `from` (0-based, wrapping once) whose cell of the selected variable
    // shows query; rowRevealed names it, a message says when none does.
    bool findValue(const QString& query, std::int64_t from);
    // Counts a multiple-response set's answers over the rows shown, weighted as the statistics
    // are; says responseSetCounted when done.
    bool countResponseSet(const QString& name);
    // The table against another file (rows by position), read in the background; says compared
    // when done.
    bool compareWith(const std::filesystem::path& other);
    // Files to stack into one table: their dictionaries (not their rows) are read in the
    // background, and appendPlanned hands them over for the plan the user sees first.
    bool planAppend(const std::vector<std::filesystem::path>& files);
    // The planned files stacked and shown as the table, in place of the one shown.
    bool openAppended(const std::vector<std::filesystem::path>& files, const AppendPlan& plan);
    // The same written to destination in the format, as an export; the table shown stays.
    bool appendInto(const std::vector<std::filesystem::path>& files, const AppendPlan& plan,
                    TableFormat format, const std::filesystem::path& destination);
    // What was last looked for, to offer again.
    const QString& lastFindQuery() const { return lastFind; }
    // Turns to the page of a row (0-based) and has the window show it: the whole row, or its
    // cell of the selected variable. Not while a job runs.
    bool goToRow(std::int64_t row, bool wholeRow);
    // Stops the running job.
    void cancel();

    // The rows shown: those that meet `condition` (RowCondition's language; empty for every
    // row), sorted by `keys`. A condition that does not read becomes the state's
    // conditionMistake and changes nothing else. The rows are chosen as a job, which Cancel
    // stops, keeping the rows shown; a new choice while one is being made replaces it.
    bool chooseRows(const QString& condition, std::vector<SortKey> keys);
    bool filterRows(const QString& condition) {
        return chooseRows(condition, current.view.sortKeys);
    }
    // A click on a variable's header: sorts by it, then the other way, then not. `adding` keeps
    // the other keys and adds this one after them (or turns it the other way).
    bool sortBy(std::size_t column, bool adding);
    bool showAllRows() { return chooseRows({}, {}); }
    // Which variables show, and where: hidden ones leave the grid and every export.
    void hideVariables(const std::vector<std::size_t>& variables);
    void showAllVariables();
    // Moves a shown variable `steps` places to the right (left when negative).
    void moveVariable(std::size_t variable, int steps);

    // Closing the window. Whether the running job is work the user waits for (an export or a
    // batch), to ask about before it is stopped; then whether the window may close now: if a
    // job runs it is stopped, and readyToClose follows once it has ended and removed what it
    // staged.
    bool asksBeforeStopping() const;
    bool closeWhenIdle();

    // Runs work on the thread pool as the one job of this session: busy until it ends, then
    // onSuccess with its value, or the sentence failed(error) makes of its failure. `told` says
    // what it is at.
    template <typename Value>
    bool run(JobKind kind, QString told,
             std::function<Value(const ProgressObserver&, std::stop_token)> workToDo,
             std::function<void(Value)> onSuccess,
             std::function<QString(const std::exception_ptr&)> failed);

    void select(std::optional<std::int64_t> variable);
    void setQuery(const QString& query);
    void turnPage(int direction);
    void setPage(std::int64_t page);
    void setPresentation(Presentation presentation);
    void setVariableLabelHeaders(bool on);
    // Weights the statistics by a number variable, or by none.
    void setWeight(std::optional<std::size_t> variable);
    // Says a sentence to the user: the state's message, or after the one shown is dismissed.
    void fail(const QString& sentence);
    void dismissMessage();

signals:
    // The state changed; the window shows it again.
    void changed();
    // A job started; its progress is progress().
    void jobStarted();
    // The job that ran has ended, however it ended.
    void jobEnded();
    // A row to show (0-based), its page already turned to: the whole row, or the selected
    // variable's cell of it. Go to row and find both end here.
    void rowRevealed(std::int64_t row, bool wholeRow);
    // The job that ran when the window asked to close has ended: it may close now.
    void readyToClose();
    // An SPSS, Stata, SAS transport or Parquet file was written with changes the target forced: a
    // heading, then one change a line. Nothing is sent for a file that holds the table exactly.
    void conversionReported(const QString& heading, const QString& changes);
    // `rows` says which rows were counted ("All 12 rows." or "The 5 of 12 rows where …"), so
    // that a table left open while the view changes still says what it shows.
    // A file was written well: where it went, its rows and its size, for a word that needs no
    // answer ("“out.xlsx” is written: 1,000,000 rows, 117 MB, in “/home/ana”.").
    void exported(const QString& sentence);
    void compared(std::shared_ptr<const lumetra::TableComparison> comparison);
    // The dictionaries of the files to stack, in their order.
    void appendPlanned(const std::vector<std::filesystem::path>& files,
                       std::shared_ptr<const std::vector<lumetra::AppendSource>> sources);
    void responseSetCounted(const lumetra::ResponseSet& set,
                            const lumetra::ResponseSetTable& counts, const QString& rows);

private:
    using TableRead = std::function<std::shared_ptr<const DataTable>(
        const ProgressObserver&, std::stop_token, const DataTable::FirstRowsObserver&)>;
    // told: what the window says while it reads ("Reading “a.sav”…" when empty). A table of
    // no one file (stacked files) has an empty file, which nothing reads again.
    bool openWith(const std::filesystem::path& file, const QString& encoding,
                  const std::filesystem::path& catalog, TableRead read, QString told = {});
    // What the target could not hold, said once a file is written.
    void reportConversion(TableFormat format, const std::filesystem::path& destination,
                          const ConversionReport& report);
    // Shows the first rows of the file the open numbered `serial` is reading, if it still is.
    void showFirstRows(std::uint64_t serial, std::shared_ptr<const DataTable> table,
                       std::shared_ptr<const SearchTexts> texts);
    void beginJob(JobKind kind, QString told);
    void endJob(const std::exception_ptr& failure,
                const std::function<QString(const std::exception_ptr&)>& failed);
    void publish();
    void restartStatistics();
    void say(const QString& sentence);
    void reveal(std::int64_t row, bool wholeRow);

    WindowState current;
    std::optional<JobKind> job;
    QString subject;
    WorkProgress work;
    HelperOptions readerOptions;
    bool userMissingAsTagged = false;
    // The job, keyed by its number; its stop is the progress's, which Cancel requests.
    KeyedTask jobs;
    std::uint64_t jobNumber = 0;
    SummaryTask statisticsTask;
    QString statisticsKey;
    // Each open is numbered, so that first rows that arrive late are told from current ones.
    std::uint64_t openSerial = 0;
    // What the window showed before an open's first rows took its place: a failed or cancelled
    // open puts it back.
    std::optional<WindowState> shownBefore;
    std::shared_ptr<PostGate> gate = std::make_shared<PostGate>(this);
    std::deque<QString> laterMessages;
    QString lastFind;
    bool closing = false;
    // A choice of rows asked for while another was being made, made once that one has stopped.
    std::optional<std::pair<QString, std::vector<SortKey>>> pendingRows;
};

template <typename Value>
bool TableSession::run(JobKind kind, QString told,
                       std::function<Value(const ProgressObserver&, std::stop_token)> workToDo,
                       std::function<void(Value)> onSuccess,
                       std::function<QString(const std::exception_ptr&)> failed) {
    if (job) {
        return false;
    }
    beginJob(kind, std::move(told));
    jobs.start<Value>(
        QString::number(++jobNumber),
        [progress = work, workToDo = std::move(workToDo)](std::stop_token stop) mutable {
            return workToDo(progress.observer(), std::move(stop));
        },
        [this, onSuccess = std::move(onSuccess),
         failed = std::move(failed)](Outcome<Value> outcome) {
            if (outcome.value) {
                onSuccess(std::move(*outcome.value));
            }
            endJob(outcome.failure, failed);
        },
        work.stopSource());
    return true;
}

} // namespace lumetra::app
