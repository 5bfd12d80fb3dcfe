// lumetra-gui-bench: what the window costs on big tables, offscreen.
//   QT_QPA_PLATFORM=offscreen lumetra-gui-bench [--rows N] [--keep]
//   QT_QPA_PLATFORM=offscreen lumetra-gui-bench --window FILE   (one file in a whole window)
// Reports, each as the median of several runs where it repeats:
//   - turning a page of the 1,000,000 × 20 table (200 rows read, decoded, painted);
//   - a wide table (10,000 variables × 1,000 rows, 100,000 × 100): showing it once opened, a
//     keystroke in the search field, scrolling across the columns;
//   - the longest stall of the GUI thread while the big table opens, while its statistics are
//     computed, and while another window exports it;
//   - the resident memory of the process with the big table open;
//   - a whole window, each in a process of its own so that its peak memory is its own, opening a
//     variable with 165,000 value labels and a table of 100,000 variables: from the open to the
//     table shown, the longest stall of the GUI thread while it opens, while a variable is chosen
//     and while a search is typed, and the process's peak memory.
#include "LumetraCore/export/TableExport.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"
#include "tools/LargeFile.h"
#include "tools/StressFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace lumetra;
using namespace lumetra::app;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The longest gap between ticks of a 1 ms timer on the GUI thread while `running` holds.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, static_cast<double>(now - last) / 1e6);
            last = now;
        });
    }
    double measure(const std::function<bool()>& running) {
        longest = 0;
        clock.start();
        last = clock.nsecsElapsed();
        ticker.start(1);
        while (running()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // What ends the work (showing its result) runs on this thread too: count its gap.
        QElapsedTimer tail;
        tail.start();
        while (tail.elapsed() < 20) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ticker.stop();
        return longest;
    }

private:
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    double longest = 0;
};

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = field;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stod(line.substr(prefix.size())) / 1024.0;
        }
    }
    return 0;
}

double residentMiB() {
    return statusMiB("VmRSS:");
}

// The largest resident size any helper of this one reached: ReadStat keeps a few
// kilobytes for each variable while it parses.
double readerPeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One file in a whole window, as a user opens it: run in a process of its own.
int measureWindow(const std::filesystem::path& path) {
    StallMeter meter;
    Lumetra window(path);
    window.setAlertPresenter(
        [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    window.openTable(path);
    double firstRowsShown = -1;
    const double opening = meter.measure([&] {
        if (firstRowsShown < 0 && window.state().firstRowsOnly) {
            window.repaint();
            firstRowsShown = elapsedMs(clock);
        }
        return window.state().busy;
    });
    window.repaint();
    const double shown = elapsedMs(clock);
    if (firstRowsShown >= 0) {
        std::printf("%s: its first rows shown %.0f ms after the open, %.2f× of the whole read\n",
                    path.filename().c_str(), firstRowsShown, firstRowsShown / shown);
    }
    if (!window.state().table) {
        return 1;
    }
    // Choosing variables: the labelled one (or any) and back, each as the window does it.
    const auto variables = static_cast<std::int64_t>(window.state().table->variables().size());
    double choosing = 0;
    for (int choice = 0; choice < 6; ++choice) {
        QElapsedTimer step;
        step.start();
        window.session().select((choice * 7 + 1) % variables);
        window.repaint();
        choosing = std::max(choosing, elapsedMs(step));
        meter.measure([&] { return false; });
    }
    // The last variable (End in the dictionary): on a wide table its column lies past every
    // other cell of each row.
    QElapsedTimer toLast;
    toLast.start();
    window.session().select(variables - 1);
    window.repaint();
    const double choosingLast = elapsedMs(toLast);
    meter.measure([&] { return false; });
    double typing = 0;
    const QString typed = "Occupation 12";
    for (int length = 1; length <= typed.size(); ++length) {
        QElapsedTimer step;
        step.start();
        window.session().setQuery(typed.left(length));
        window.repaint();
        typing = std::max(typing, elapsedMs(step));
    }
    window.session().setQuery({});
    std::printf(
        "%s (%lld variables, %zu value labels at most): shown %.0f ms after the open; "
        "longest GUI stall %.1f ms opening, %.1f ms choosing a variable (%.1f ms the last), "
        "%.1f ms per search keystroke; peak memory %.0f MiB (the helper at most "
        "%.0f MiB)\n",
        path.filename().c_str(), static_cast<long long>(variables),
        [&] {
            std::size_t most = 0;
            for (const Variable& variable : window.state().table->variables()) {
                most = std::max(most, variable.labels.size());
            }
            return most;
        }(),
        shown, opening, choosing, choosingLast, typing, statusMiB("VmHWM:"), readerPeakMiB());
    return 0;
}

// Runs measureWindow in a fresh process of this program.
void measureWindowApart(const std::filesystem::path& path) {
    std::fflush(stdout);
    QProcess::execute(QCoreApplication::applicationFilePath(),
                      {"--window", QString::fromStdString(path.string())});
}

// A window's data area and sidebar side by side, as the window lays them out.
struct Stage {
    QWidget window;
    DictionarySidebar* sidebar;
    DataArea* area;
    Stage() {
        auto* layout = new QHBoxLayout(&window);
        sidebar = new DictionarySidebar(&window);
        sidebar->setFixedWidth(198);
        area = new DataArea(&window);
        layout->addWidget(sidebar);
        layout->addWidget(area, 1);
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
    }
    void display(const WindowState& state) {
        sidebar->display(state.table, state.searchTexts, state.query, state.selected);
        area->display(state);
        window.repaint();
    }
};

void measureWide(const std::filesystem::path& folder, int variables, int rows) {
    std::string name = "wide-";
    name += std::to_string(variables);
    name += ".sav";
    const auto path = folder / name;
    if (!std::filesystem::exists(path)) {
        tools::writeWideFile(path, variables, rows);
    }
    QElapsedTimer timer;
    timer.start();
    auto table = DataTable::open(path);
    const double openMs = elapsedMs(timer);
    Stage stage;
    WindowState state;
    state.table = table;
    state.selected = 0;
    timer.restart();
    stage.display(state);
    const double showMs = elapsedMs(timer);

    std::vector<double> keystrokes;
    const QString typed = "Question 12";
    for (int length = 1; length <= typed.size(); ++length) {
        state.query = typed.left(length);
        timer.restart();
        stage.sidebar->display(state.table, state.searchTexts, state.query, state.selected);
        stage.sidebar->repaint();
        keystrokes.push_back(elapsedMs(timer));
    }
    state.query.clear();
    stage.sidebar->display(state.table, state.searchTexts, state.query, state.selected);

    std::vector<double> scrolls;
    QScrollBar* bar = stage.area->grid().horizontalScrollBar();
    for (int step = 1; step <= 20; ++step) {
        timer.restart();
        bar->setValue(bar->maximum() * step / 20);
        stage.area->grid().viewport()->repaint();
        scrolls.push_back(elapsedMs(timer));
    }
    std::printf("%7d variables × %d rows: open %.0f ms; shown %.1f ms after; keystroke %.2f ms "
                "(median, %.2f max); "
                "horizontal scroll step %.2f ms (median, %.2f max)\n",
                variables, rows, openMs, showMs, median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()), median(scrolls),
                *std::max_element(scrolls.begin(), scrolls.end()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    long rows = 1000000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rows" && i + 1 < argc) {
            rows = std::stol(argv[++i]);
        } else if (argument == "--keep") {
            keep = true;
        } else if (argument == "--window" && i + 1 < argc) {
            return measureWindow(argv[i + 1]);
        }
    }
    const auto folder = std::filesystem::temp_directory_path() / "lumetra-bench";
    std::filesystem::create_directories(folder);
    std::string bigName = std::to_string(rows);
    bigName += "-bench.sav";
    const auto big = folder / bigName;
    if (!std::filesystem::exists(big)) {
        tools::writeLargeFile(big, tools::SourceKind::spssPlain, rows);
    }

    // Page turns.
    {
        auto table = DataTable::open(big);
        Stage stage;
        WindowState state;
        state.table = table;
        state.selected = 0;
        stage.display(state);
        std::vector<double> turns;
        QElapsedTimer timer;
        for (int turn = 0; turn < 30; ++turn) {
            state.page = (turn * 997) % (lastPage(table->rowCount()) + 1);
            timer.start();
            stage.area->display(state);
            stage.area->grid().viewport()->repaint();
            turns.push_back(elapsedMs(timer));
        }
        std::printf("page turn, %ld × 20: %.2f ms (median of 30, %.2f max)\n", rows, median(turns),
                    *std::max_element(turns.begin(), turns.end()));

        // The label and date toggles show the page again from the rows already read.
        std::vector<double> toggles;
        for (int toggle = 0; toggle < 30; ++toggle) {
            state.view.presentation = {.valueLabels = toggle % 2 == 0, .isoDates = toggle % 4 < 2};
            timer.start();
            stage.area->display(state);
            stage.area->grid().viewport()->repaint();
            toggles.push_back(elapsedMs(timer));
        }
        std::printf("label or date toggle, %ld × 20: %.2f ms (median of 30, %.2f max)\n", rows,
                    median(toggles), *std::max_element(toggles.begin(), toggles.end()));
    }

    // The GUI thread while the work runs elsewhere.
    {
        StallMeter meter;
        Lumetra first(big);
        first.setAlertPresenter(
            [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
        first.show();
        first.openTable(big);
        const double opening = meter.measure([&] { return first.state().busy; });
        const double statistics = meter.measure([&] { return !first.state().summary.has_value(); });
        const double memory = residentMiB();
        // Ten quick selection changes: how many computations run at once afterwards.
        int mostRunning = 0;
        for (int change = 0; change < 10; ++change) {
            first.session().select(change % 10); // the first ten variables are doubles
            QApplication::processEvents();
            mostRunning = std::max(mostRunning, first.session().statistics().running());
        }
        QElapsedTimer settle;
        settle.start();
        while (!first.state().summary.has_value() && settle.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            mostRunning = std::max(mostRunning, first.session().statistics().running());
        }
        std::printf(
            "ten quick selection changes: at most %d computations running at once (stopped ones "
            "end at their next 512-row check)\n",
            mostRunning);
        Lumetra second(big);
        second.show();
        second.openTable(big);
        meter.measure([&] { return second.state().busy; });
        // Another window exports on a worker thread, as its workflow would.
        const auto exported = folder / "gui-bench-export.csv";
        QElapsedTimer timer;
        timer.start();
        std::thread exporter(
            [&] { TableExport::write(*second.state().table, TableFormat::csv, exported); });
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            exporter.join();
            done = true;
        });
        const double exporting = meter.measure([&] { return !done; });
        waiter.join();
        std::filesystem::remove(exported);
        std::printf(
            "longest GUI-thread stall: %.1f ms while opening, %.1f ms while computing statistics, "
            "%.1f ms while another table exports\n",
            opening, statistics, exporting);
        std::printf("resident memory with the %ld-row table open: %.1f MiB (the helper has "
                    "ended)\n",
                    rows, memory);
    }

    measureWide(folder, 10000, 1000);
    measureWide(folder, 100000, 100); // a page of them is already 20 M cells on disk

    const auto labelled = folder / "labels-165000.sav";
    if (!std::filesystem::exists(labelled)) {
        tools::writeLabelsFile(labelled, 165000, 1000);
    }
    measureWindowApart(big);
    measureWindowApart(labelled);
    measureWindowApart(folder / "wide-100000.sav");
    measureWindowApart(folder / "wide-10000.sav");
    if (!keep) {
        std::filesystem::remove(labelled);
        std::filesystem::remove(big);
        std::filesystem::remove(folder / "wide-10000.sav");
        std::filesystem::remove(folder / "wide-100000.sav");
    }
    return 0;
}
