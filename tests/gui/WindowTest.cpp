#include "GuiTestSupport.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraDirect/dictionary/DetailTexts.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/grid/DataGrid.h"
#include "LumetraDirect/grid/GridModel.h"
#include "LumetraDirect/widgets/ElidedLabel.h"
#include "LumetraDirect/window/BusyOverlay.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"
#include "LumetraDirect/window/WindowSizes.h"
#include "SmallTables.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace lumetra::app {
namespace {

using lumetra::testing::fixture;
using lumetra::testing::sampleFile;
using testing::ScriptedPanels;
using testing::TestWindow;
using testing::waitUntil;

TEST(Window, StartsEmptyWithTheRightTitleAndSizes) {
    TestWindow window;
    EXPECT_EQ(window->windowTitle(), "Lumetra");
    // This holds where the test screen has the room; on a smaller one the first size shrinks, as
    // the next test shows, while the minimum below is worked out from the actual screen.
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->minimumSize(),
              windowSizesFor(window->screen()->availableGeometry().size()).minimum);
    EXPECT_FALSE(window->showsDataArea());
    EXPECT_TRUE(window->exportButton().isEnabled());
    // The selection is index 0 even with no table, so a set selection does not prove that there is
    // a variable to look up.
    EXPECT_EQ(window->state().selected, 0);
}

TEST(Window, FirstAndMinimumSizesFitTheScreen) {
    struct Case {
        QSize room;
        QSize first;
        QSize minimum;
    };
    // The figures fit nine tenths of the room, capped at 1280 × 800. For 700 × 430 that gives 630
    // × 387, which is below the usual minimum of 900 × 550, so the minimum comes down with it; for
    // 1000 × 700 it gives 900 × 630 and the minimum can stay. A default QSize is −1 × −1 and has
    // to count as unknown, not as a tiny screen.
    const Case cases[] = {
        {{1920, 1050}, {1280, 800}, {900, 550}},
        {{700, 430}, {630, 387}, {630, 387}}, // 1400 × 900 at a scale factor of 2, a panel
        {{1000, 700}, {900, 630}, {900, 550}},
        {{}, {1280, 800}, {900, 550}}, // no screen known
    };
    for (const Case& screen : cases) {
        const WindowSizes sizes = windowSizesFor(screen.room);
        // The width names the failing case, since the loop runs all of them through the same two
        // checks.
        EXPECT_EQ(sizes.first, screen.first) << screen.room.width();
        EXPECT_EQ(sizes.minimum, screen.minimum) << screen.room.width();
    }
}

TEST(Window, OpensTheSampleAndShowsItsFirstPage) {
    TestWindow window;
    window->loadSample();
    // Busy is set before loadSample returns, so the overlay, its text and the disabled export
    // button can be checked here without waiting. The table comes later, once the event loop runs.
    EXPECT_TRUE(window->state().busy);
    EXPECT_TRUE(window->showsBusyOverlay());
    EXPECT_EQ(window->busyOverlay().subjectShown(), "Reading \u201CField survey.sav\u201D\u2026");
    EXPECT_FALSE(window->exportButton().isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_TRUE(window->state().table);
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    EXPECT_TRUE(window->showsDataArea());
    EXPECT_FALSE(window->showsBusyOverlay());
    const auto& variables = window->state().table->variables();
    // The name is looked up through the index the session chose, so the test holds wherever
    // "reading" stands in the file. The index is signed and may be unset, hence the dereference
    // and the cast.
    EXPECT_EQ(variables.at(static_cast<std::size_t>(*window->state().selected)).name, "reading");
    EXPECT_EQ(window->dataArea().titleShown(), "Field survey.sav");
    EXPECT_EQ(window->dataArea().sizeShown(), "1,500 observations \u00B7 12 variables");
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 1\u2013200 of 1,500");
    EXPECT_FALSE(window->dataArea().previousButton().isEnabled());
    EXPECT_TRUE(window->dataArea().nextButton().isEnabled());
    // The statistics are computed apart from the read, so an idle window with a table may still
    // lack its summary; they need a wait of their own.
    ASSERT_TRUE(window.statisticsArrived());
    EXPECT_EQ(window->dataArea().detail().statisticShown(0),
              QLocale().toString(static_cast<qlonglong>(window->state().summary->n)));

    // A page holds 200 rows, so page 1 begins at row 201. The model's row 0 is the first row of
    // the page, and its column 0 shows the row number within the whole table.
    window->session().turnPage(+1);
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 201\u2013400 of 1,500");
    const auto& model = window->dataArea().grid().gridModel();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole), "201");
    // Ten more turns would ask for page 11. With 1,500 rows there are eight pages, 0 to 7, so the
    // turns past the end must stop at 7, whose first row is 7 × 200 + 1 = 1,401.
    for (int i = 0; i < 10; ++i) {
        window->session().turnPage(+1);
    }
    EXPECT_EQ(window->state().page, 7); // the last page holds rows 1401–1500
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 1,401\u20131,500 of 1,500");
    EXPECT_FALSE(window->dataArea().nextButton().isEnabled());
}

TEST(Window, ChangingTheSelectionReadsNoRows) {
    TestWindow window;
    ASSERT_TRUE(window.open(sampleFile()));
    // Lets the painting left over from the open happen first, so that it cannot be counted as a
    // read caused by the selection.
    QApplication::processEvents();
    int reads = 0;
    auto& model = window->dataArea().grid().gridModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        model.data(model.index(row, 1), Qt::DisplayRole); // the whole page cached
    }
    // Put in place after the page is cached, so the count starts at zero from here. It still
    // passes the call on to the table, so an unwanted read gives proper cells and shows up in the
    // count instead of breaking the grid.
    model.setRowReader(
        [&](const DataTable& table, std::int64_t index, std::size_t first, std::size_t count) {
            ++reads;
            return table.row(index, first, count);
        });
    window->session().select(2);
    // Painting makes the grid ask for its cells at once. Without it, a count of zero could simply
    // mean that nothing had been drawn yet.
    window->dataArea().grid().viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(window->state().page, 0);
}

TEST(Window, ClickingAColumnSelectsItsVariableInTheList) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    // The signal carries the index of the variable, not the grid column: column 0 holds the row
    // numbers, so variable 4 stands in column 5. The list is unfiltered here, which is why its row
    // equals the variable's index.
    emit window->dataArea().grid().variableClicked(4);
    EXPECT_EQ(window->state().selected, 4);
    EXPECT_EQ(window->sidebar().list().currentIndex().row(), 4);
    EXPECT_FALSE(window->dataArea().detail().statisticsVisible()); // "name" is a text variable
    EXPECT_FALSE(window->state().summary);
}

// A file named on the command line is read before its window exists; the window takes the
// table, or the failure, over as from any open.
TEST(Window, AnOpenBegunBeforeTheWindowEndsInIt) {
    TestWindow window;
    // The read belongs to the EarlyOpen and the window shares ownership of it. From here on the
    // state goes busy and idle as with an open by path, so the same wait works.
    window->openTable(std::make_shared<EarlyOpen>(sampleFile()));
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_TRUE(window->state().table);
    EXPECT_EQ(window->state().table->source(), "Field survey.sav");
    EXPECT_EQ(window->windowTitle(), "Field survey.sav \u2014 Lumetra");

    lumetra::testing::ScratchDirectory folder;
    lumetra::testing::writeFile(folder / "notes.sav", "not data");
    // The second read fails while a table is on screen. The failure must arrive as one alert and
    // leave the first table in place, just as if the window had begun the read itself.
    window->openTable(std::make_shared<EarlyOpen>(folder / "notes.sav"));
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window.alerts.size(), 1);
    EXPECT_EQ(window->state().table->source(), "Field survey.sav"); // kept on screen

    // Stopped while it reads, it leaves nothing behind; untaken, it stops by itself.
    std::stop_source stop;
    auto early = std::make_shared<EarlyOpen>(fixture("many-blocks.zsav"));
    // The stop is asked for before take is called, so the result does not hang on how far the read
    // has come by then.
    stop.request_stop();
    EXPECT_THROW(early->take({}, stop.get_token()), OperationCancelled);
    { EarlyOpen untaken(fixture("many-blocks.zsav")); }
}

TEST(Window, SearchFiltersTheListAndKeepsTheSelection) {
    TestWindow window;
    // Typed before any table is open, a query finds nothing and harms nothing.
    QTest::keyClicks(&window->sidebar().searchField(), "M");
    EXPECT_EQ(window->sidebar().listModel().rowCount(), 0);
    ASSERT_TRUE(window.open(sampleFile()));
    // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand;
    // the field's text alone would leave the session's query as it was.
    window->sidebar().searchField().setText("AGE");
    emit window->sidebar().searchField().textEdited("AGE");
    EXPECT_EQ(window->state().query, "AGE");
    EXPECT_EQ(window->sidebar().listModel().rowCount(), 1);
    EXPECT_TRUE(window->showsDataArea()); // "reading" stays selected though it is not listed
    // The tester watches the signals the model sends while its rows change and ends the program on
    // a breach. It is attached while one row is listed, so it sees the list grow from 1 to 12
    // below.
    QAbstractItemModelTester tester(&window->sidebar().listModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A query of blanks counts as no query: all 12 variables are listed again.
    window->session().setQuery(" ");
    EXPECT_EQ(window->sidebar().listModel().rowCount(), 12);
}

TEST(Window, FailuresReachTheAlertAndKeepWhatWasShown) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window(folder / "no-sample-here.sav");
    window->exportTable(TableFormat::csv);
    ASSERT_EQ(window.alerts, QStringList{"Open a table first."});
    window->session().dismissMessage();
    window->loadSample();
    ASSERT_EQ(window.alerts.size(), 2);
    EXPECT_EQ(window.alerts.back(), "The sample is missing.");
    window->session().dismissMessage();

    ASSERT_TRUE(window.open(sampleFile()));
    window->session().turnPage(+1);
    const auto table = window->state().table;
    const auto generation = window->state().generation;
    lumetra::testing::writeFile(folder / "notes.sav", "not a data file");
    ASSERT_TRUE(window.open(folder / "notes.sav"));
    ASSERT_EQ(window.alerts.size(), 3);
    EXPECT_EQ(window.alerts.back(),
              "Cannot read \u201Cnotes.sav\u201D: Expected an SPSS (.sav, .zsav, .por), Stata "
              "(.dta) or SAS (.sas7bdat, .xpt) data file.");
    EXPECT_EQ(window->state().table, table);
    EXPECT_EQ(window->state().generation, generation);
    EXPECT_EQ(window->state().page, 1);

    window->session().dismissMessage();
    ASSERT_TRUE(window.open(fixture("no-variables.xpt")));
    EXPECT_EQ(window.alerts.back(),
              "\u201Cno-variables.xpt\u201D holds no variables (and 0 rows): there is nothing to "
              "show.");
    EXPECT_EQ(window->state().table, table);
    window->session().dismissMessage();

    // A file cut short is refused, and File ▸ Open Damaged File… opens the rows before its end,
    // saying so in the header.
    const std::string whole = lumetra::testing::readFile(fixture("many-rows.sav"));
    lumetra::testing::writeFile(folder / "cut.sav", whole.substr(0, whole.size() * 2 / 3));
    ASSERT_TRUE(window.open(folder / "cut.sav"));
    EXPECT_TRUE(window.alerts.back().endsWith(
        "its first 13,328 rows could be read. File \u25B8 Open Damaged File\u2026 opens them."))
        << window.alerts.back().toStdString();
    EXPECT_EQ(window->state().table, table);
    window->session().dismissMessage();
    window.panels->filesToOpen = {QString::fromStdString((folder / "cut.sav").string())};
    window->chooseAndOpenDamaged();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window->state().table->rowCount(), 13328);
    EXPECT_TRUE(window->dataArea().sizeShown().contains("the file is cut short"))
        << window->dataArea().sizeShown().toStdString();
}

// A sentence said while another is shown waits for its turn, and the same words said again are
// shown again.
TEST(Window, MessagesSaidTogetherAreShownOneAfterAnother) {
    TestWindow window;
    // All three are said before any is dismissed, so two must queue. "First." comes back at the
    // end to catch a queue that drops a sentence equal to the one on screen or to one said before.
    for (const char* sentence : {"First.", "Second.", "First."}) {
        window->session().fail(sentence);
    }
    EXPECT_EQ(window.alerts, QStringList{"First."});
    window->session().dismissMessage();
    EXPECT_EQ(window.alerts, (QStringList{"First.", "Second."}));
    window->session().dismissMessage();
    EXPECT_EQ(window.alerts, (QStringList{"First.", "Second.", "First."}));
    // Dismissing the last one empties the message and brings up nothing more, so the list stays at
    // three.
    window->session().dismissMessage();
    EXPECT_TRUE(window->state().message.isEmpty());
    EXPECT_EQ(window.alerts.size(), 3);
}

TEST(Window, ShowsWhatAStataFileCouldNotHoldOnceItIsWritten) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-rows.sav")));
    window.panels->saveAs = QString::fromStdString((folder / "out.dta").string());
    window->exportTable(TableFormat::dta);
    EXPECT_EQ(window.panels->suggestedName, "mixed-rows.dta");
    ASSERT_TRUE(waitUntil([&] { return window.panels->reports.size() == 1; }));
    EXPECT_FALSE(window->state().busy);
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    const QString report = window.panels->reports.front();
    EXPECT_TRUE(report.startsWith("\u201Cout.dta\u201D is written. What Stata could not hold as "
                                  "the table has it:\n\u201Cq1\u201D: its user-missing values (9) "
                                  "are plain values"))
        << report.toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "out.dta"));

    // Asked for in the Export menu, the codes become Stata's tagged missing values instead.
    auto* tagged = window->findChild<QAction*>("userMissingAsTagged");
    ASSERT_NE(tagged, nullptr);
    tagged->trigger();
    window.panels->saveAs = QString::fromStdString((folder / "tagged.dta").string());
    window->exportTable(TableFormat::dta);
    ASSERT_TRUE(waitUntil([&] { return window.panels->reports.size() == 2; }));
    EXPECT_TRUE(window.panels->reports.back().contains(
        "\u201Cq1\u201D: its user-missing values are Stata\u2019s tagged missing values: 9 "
        "\u2192 .a"))
        << window.panels->reports.back().toStdString();
    tagged->trigger();

    // The other targets that cannot hold everything say so in their own names.
    for (const auto& [format, name, start] :
         {std::tuple{TableFormat::parquet, "out.parquet",
                     "\u201Cout.parquet\u201D is written. What Parquet could not hold as the "
                     "table has it:\n\u201Cq1\u201D: user-missing values are null"},
          std::tuple{TableFormat::xpt, "out.xpt",
                     "\u201Cout.xpt\u201D is written. What SAS could not hold as the table has "
                     "it:\n"}}) {
        window.panels->saveAs = QString::fromStdString((folder / name).string());
        window->exportTable(format);
        ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
        QApplication::processEvents();
        EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
        EXPECT_TRUE(window.panels->reports.back().startsWith(QString::fromUtf8(start)))
            << window.panels->reports.back().toStdString();
        EXPECT_TRUE(std::filesystem::exists(folder / name));
    }
    const auto reportsBefore = window.panels->reports.size();

    // An exact copy is written without a word.
    window.panels->saveAs = QString::fromStdString((folder / "copy.sav").string());
    window->exportTable(TableFormat::sav);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    QApplication::processEvents();
    EXPECT_EQ(window.panels->reports.size(), reportsBefore);
    EXPECT_TRUE(std::filesystem::exists(folder / "copy.sav"));

    // The extension typed names the format when it names one: a Parquet file, not a transport
    // file under a Parquet name.
    window.panels->saveAs = QString::fromStdString((folder / "w1.PARQUET").string());
    window->exportTable(TableFormat::xpt);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(lumetra::testing::readFile(folder / "w1.PARQUET").substr(0, 4), "PAR1");
}

TEST(Window, ExportsThroughThePanelsAndStaysSilent) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    window->exportTable(TableFormat::csv); // cancelled: nothing happens
    EXPECT_EQ(window.panels->suggestedName, "mixed-plain.csv");
    EXPECT_FALSE(window->state().busy);

    window.panels->saveAs = QString::fromStdString((folder / "out.xlsx").string());
    window->exportTable(TableFormat::xlsx);
    EXPECT_EQ(window.panels->suggestedName, "mixed-plain.xlsx");
    EXPECT_TRUE(window->state().busy);
    // The table stays there to be used: the export is a band along the bottom.
    EXPECT_TRUE(window->busyOverlay().isCompact());
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "out.xlsx"));
    // Written well, it is said without an alert: where it went, its rows and its size.
    const QString written = window->statusBar()->currentMessage();
    EXPECT_TRUE(written.startsWith("\u201Cout.xlsx\u201D is written: 5 rows, "))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QString::fromStdString(folder.path().string())))
        << written.toStdString();

    window.panels->filesToOpen = {QString::fromStdString(fixture("mixed-plain.sav").string()),
                                  QString::fromStdString(fixture("no-rows.dta").string()),
                                  QString::fromStdString(fixture("mixed.zsav").string())};
    window.panels->folder = QString::fromStdString(folder.path().string());
    window->batchExport(TableFormat::json);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    // The sentence names the new folder, which holds the three files.
    ASSERT_EQ(window.alerts.size(), 1);
    const QString said = window.alerts.front();
    EXPECT_TRUE(said.startsWith("Exported 3 files as JSON. They are in \u201CConverted "))
        << said.toStdString();
    const QString made = said.section(u'\u201C', 1).section(u'\u201D', 0, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / made.toStdString()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(Window, CancelledPanelsAndFailingExportsAndBatches) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    // No answers are set yet, so both panels count as cancelled. Neither may start work, change
    // the table or raise an alert.
    window->chooseAndOpen(); // cancelled: nothing
    window->batchExport(TableFormat::csv);
    EXPECT_FALSE(window->state().busy);
    EXPECT_FALSE(window->state().table);
    EXPECT_TRUE(window.alerts.isEmpty());

    // A workbook cell holds at most 32,767 characters; the long text fixture holds 40,000.
    ASSERT_TRUE(window.open(fixture("long-text.dta")));
    window.panels->saveAs = QString::fromStdString((folder / "long.xlsx").string());
    window->exportTable(TableFormat::xlsx);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_EQ(window.alerts.size(), 1);
    EXPECT_NE(window.alerts.front().indexOf("Excel"), -1) << window.alerts.front().toStdString();
    // The export fails on a cell after it has been started, and still no part of a workbook may be
    // left under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(folder / "long.xlsx"));
    window->session().dismissMessage();

    lumetra::testing::writeFile(folder / "broken.sav", "not a data file");
    // The broken file comes last, after two that can be converted. The batch is all or nothing, so
    // what was made for the first two must not remain.
    window.panels->filesToOpen = {QString::fromStdString(fixture("mixed-plain.sav").string()),
                                  QString::fromStdString(fixture("no-rows.sav").string()),
                                  QString::fromStdString((folder / "broken.sav").string())};
    std::filesystem::create_directory(folder / "batch");
    window.panels->folder = QString::fromStdString((folder / "batch").string());
    window->batchExport(TableFormat::csv);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_EQ(window.alerts.size(), 2);
    EXPECT_EQ(window.alerts.back(),
              "Cannot read \u201Cbroken.sav\u201D: Expected an SPSS (.sav, .zsav, .por), Stata "
              "(.dta) or SAS (.sas7bdat, .xpt) data file. Nothing was converted.");
    // Empty covers folders too: the new folder that a successful batch makes for its files must
    // not be there either.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "batch"));
}

TEST(Window, AnOpenWhileBusyIsDroppedAndTheSampleMissingIsSaidAnyway) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window(folder / "absent.sav");
    window->openTable(fixture("mixed-plain.sav"));
    ASSERT_TRUE(window->state().busy);
    // The second open is dropped without an alert and does not queue: the table that arrives at
    // the end is the first one.
    window->openTable(fixture("no-rows.sav")); // dropped
    // Unlike the open above, a missing sample is reported even while the window is busy, and the
    // message does not disturb the read in progress.
    window->loadSample();
    EXPECT_EQ(window.alerts, QStringList{"The sample is missing."});
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window->state().table->source(), "mixed-plain.sav");
}

// Keeps every thread of the pool busy while it lives, so that work handed to the pool meanwhile
// waits; released (and waited for) on destruction.
class PoolHeld {
public:
    PoolHeld() {
        // One job for each thread the pool may run. With fewer, a thread would stay free and could
        // pick up the work that is meant to wait.
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            // The jobs use this object's counters through the captured pointer, so the object has
            // to outlive them; the destructor sees to that.
            QThreadPool::globalInstance()->start([this] {
                ++started;
                while (!released) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // The job's last touch of the object: once the count is complete the destructor
                // may return and the counters are gone.
                ++finished;
            });
        }
        // Handing a job over does not mean that it runs yet. Returning before all have started
        // would leave a moment in which other work could get a thread. If the pool still has
        // earlier work, this waits until that has made room.
        while (started < threads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Release comes first, then the wait: the other way round the jobs would keep sleeping and the
    // wait would not end. Started no longer changes here, as the constructor waited for all of
    // them.
    ~PoolHeld() {
        released = true;
        while (finished < started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    // Atomic because the pool's threads and the thread that owns the object use these at the same
    // time without a lock.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<bool> released{false};
};

// Cancelling ends the work without a word: the previous table stays, the destination too.
TEST(Window, CancelledWorkLeavesEverythingAsItWas) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    const auto table = window->state().table;

    ::setenv("LUMETRA_FAKE_READER", "stalls", 1); // reports a quarter, then nothing, ever
    // Sends the next opens to the fake reader. The variable above is set before the open begins,
    // so that the reader finds it when it starts.
    window->session().setReaderOptions({LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}});
    window->openTable(fixture("no-rows.sav"));
    // At 25% the reader has reported and is stuck, so the click below surely meets a read in
    // progress and not one about to begin or already over.
    ASSERT_TRUE(waitUntil([&] { return window->busyOverlay().detailShown() == "25%"; }));
    window->busyOverlay().cancelButton().click();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_EQ(window->state().table, table);
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    // Cancelling has to end the reader's process as well, not just stop listening to it.
    EXPECT_FALSE(lumetra::testing::hasChildren());

    // The destination already exists with known content, so the test can tell a file left alone
    // from one that was emptied or replaced.
    lumetra::testing::writeFile(folder / "out.csv", "precious");
    window.panels->saveAs = QString::fromStdString((folder / "out.csv").string());
    {
        // The work waits behind busy workers until the stop is asked for, so that it is
        // cancelled for sure, however fast the machine.
        PoolHeld held;
        window->exportTable(TableFormat::csv);
        window->session().cancel();
    }
    // The wait stands after the block on purpose: inside it the threads would still be held, the
    // export could not end and the state would stay busy.
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(lumetra::testing::readFile(folder / "out.csv"), "precious");

    window.panels->filesToOpen = {QString::fromStdString(fixture("mixed-plain.sav").string())};
    window.panels->folder = QString::fromStdString((folder / "batch").string());
    std::filesystem::create_directory(folder / "batch");
    {
        PoolHeld held;
        window->batchExport(TableFormat::csv);
        window->session().cancel();
    }
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    // The stop comes before the batch gets a thread, so not even its new folder may be left in the
    // destination.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "batch"));
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
}

// A file refused for its encoding says how to read it in another, and Reopen with Encoding… then
// reads that file, not the one shown.
TEST(Window, AFileRefusedForItsEncodingIsTheOneReopenReads) {
    lumetra::testing::ScratchDirectory folder;
    const auto refused = folder / "code-page.sav";
    lumetra::testing::writeWithUnknownCodePage(fixture("mixed-plain.sav"), refused);

    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dates.sav")));
    window->openTable(refused);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_EQ(window.alerts.size(), 1);
    EXPECT_TRUE(window.alerts.front().endsWith(
        "it declares a character set this program does not know. File \u25B8 Reopen with "
        "Encoding\u2026 reads it in another."))
        << window.alerts.front().toStdString();
    window->session().dismissMessage();
    window.panels->encoding = "windows-1252";
    window->reopenWithEncoding();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(std::filesystem::path(window->state().table->source()).filename(), "code-page.sav");
    EXPECT_TRUE(window->state().refusedForItsEncoding.empty());
}

// A long file's first rows are shown while the rest is read, and what needs the whole table
// waits for it; an open that then fails or is cancelled puts back what was shown before.
TEST(Window, ShowsTheFirstRowsWhileTheRestIsRead) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    const auto before = window->state().table;
    DataGrid& grid = window->dataArea().grid();
    grid.setCurrentIndex(grid.gridModel().index(1, 1)); // where the user is before the next open
    // The rows, columns and sort chosen in this table are not another file's first rows'.
    ASSERT_TRUE(window->session().chooseRows("id > 2", {{1, true}}));
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    window->session().hideVariables({2});
    const WindowState chosen = window->state();
    ASSERT_EQ(rowCount(chosen), 3);
    grid.setCurrentIndex(grid.gridModel().index(1, 1));

    ::setenv("LUMETRA_FAKE_READER", "shows-then-stalls", 1);
    window->session().setReaderOptions({LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}});
    window->openTable(fixture("many-rows.sav"));
    ASSERT_TRUE(waitUntil([&] { return window->state().firstRowsOnly; }));
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_TRUE(window->state().busy);
    EXPECT_EQ(rowCount(window->state()), 200);
    EXPECT_EQ(window->state().view, View::of(*window->state().table));
    const GridModel& model = window->dataArea().grid().gridModel();
    EXPECT_EQ(model.data(model.index(199, 1), Qt::DisplayRole).toString(), "199");
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 1\u2013200 \u00B7 reading the rest\u2026");
    EXPECT_EQ(window->dataArea().sizeShown(), "1 variable \u00B7 reading the rows\u2026");
    EXPECT_TRUE(window->busyOverlay().isCompact());
    // Esc in the search field clears the search; it does not throw the read away.
    window->activateWindow();
    QApplication::setActiveWindow(window.window.get());
    window->sidebar().searchField().setFocus();
    ASSERT_TRUE(waitUntil([&] { return window->sidebar().searchField().hasFocus(); }));
    QTest::keyClicks(&window->sidebar().searchField(), "x");
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window->state().busy);
    EXPECT_TRUE(window->sidebar().searchField().text().isEmpty());
    window->dataArea().actions().goToRow->trigger();
    emit window->dataArea().tableEdgeRequested(true, 0); // Ctrl+End
    const QString waits =
        "\u201Cmany-rows.sav\u201D is still being read: Go to Row waits until it is whole.";
    EXPECT_EQ(window.alerts, QStringList{waits});
    window->session().dismissMessage();
    EXPECT_EQ(window.alerts, (QStringList{waits, waits}));
    window->session().dismissMessage();
    window.alerts.clear();
    // Filter Rows… says so too, rather than point at a field that takes nothing yet.
    EXPECT_TRUE(window->dataArea().actions().filterRows->isEnabled());
    window->dataArea().actions().filterRows->trigger();
    EXPECT_EQ(window.alerts, QStringList{"\u201Cmany-rows.sav\u201D is still being read: filtering "
                                         "and sorting wait until it is whole."});
    window->session().dismissMessage();
    window.alerts.clear();
    QApplication::processEvents();
    EXPECT_EQ(window->session().statistics().running(), 0); // not from 200 rows of a million
    // Esc in the grid, which has no use for it, stops the read as the Cancel button does.
    grid.setFocus();
    ASSERT_TRUE(waitUntil([&] { return grid.hasFocus(); }));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_EQ(window->state().table, before);
    EXPECT_FALSE(window->state().firstRowsOnly);
    EXPECT_EQ(window->state().view, chosen.view); // and what was chosen in it
    EXPECT_EQ(window->state().viewRows, chosen.viewRows);
    EXPECT_EQ(grid.currentIndex().row(), 1); // back where the user was
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    EXPECT_FALSE(lumetra::testing::hasChildren());
    window->session().setReaderOptions({});

    // A file cut short fails after its first rows: the alert says why, the table before stays.
    int firstRowsSeen = 0;
    int chosenMeanwhile = 0;
    QObject::connect(&window->session(), &TableSession::changed, [&] {
        if (window->state().firstRowsOnly) {
            ++firstRowsSeen;
            if (window->state().selected != chosenMeanwhile) {
                window->session().select(chosenMeanwhile);
            }
            DataGrid& grid = window->dataArea().grid();
            grid.setCurrentIndex(grid.gridModel().index(150, 3)); // variable 2
        }
    });
    const std::string whole = lumetra::testing::readFile(fixture("many-rows.sav"));
    lumetra::testing::writeFile(folder / "cut.sav", whole.substr(0, whole.size() * 2 / 3));
    ASSERT_TRUE(window.open(folder / "cut.sav"));
    EXPECT_GT(firstRowsSeen, 0);
    ASSERT_EQ(window.alerts.size(), 1);
    EXPECT_TRUE(window.alerts.front().startsWith("Cannot read \u201Ccut.sav\u201D"));
    EXPECT_EQ(window->state().table, before);
    window->session().dismissMessage();

    // The whole table takes the first rows' place, keeping the variable and the cell chosen
    // meanwhile.
    firstRowsSeen = 0;
    chosenMeanwhile = 2;
    ASSERT_TRUE(window.open(fixture("many-rows.sav")));
    EXPECT_GT(firstRowsSeen, 0);
    EXPECT_EQ(rowCount(window->state()), 20000);
    EXPECT_EQ(window->state().selected, 2);
    EXPECT_EQ(window->dataArea().grid().currentIndex().row(), 150);
    EXPECT_EQ(window->dataArea().grid().currentIndex().column(), 3);
    EXPECT_FALSE(window->busyOverlay().isVisible());
    EXPECT_EQ(window->dataArea().rangeShown(), "Rows 1\u2013200 of 20,000");
}

TEST(Window, ClosingDuringAnExportAsksFirstAndLeavesNothing) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-plain.sav")));
    window.panels->saveAs = QString::fromStdString((folder / "out.csv").string());
    {
        PoolHeld held; // the export waits while the window is asked to close
        window->exportTable(TableFormat::csv);
        window.panels->stopWork = false; // "Keep Working"
        // A refused close returns false and leaves both the window and the export as they were.
        EXPECT_FALSE(window->close());
        EXPECT_EQ(window.panels->stopQuestions,
                  QStringList{"An export is running. Stop it and close the window?"});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->state().busy);
        window.panels->stopWork = true; // "Stop and Close"
        // The result is not checked, because this close is carried out later: the window asks the
        // export to stop and goes away by itself when that is done.
        window->close();
        EXPECT_TRUE(window->isVisible()); // until the export has stopped and cleaned up
    }
    // Outside the block, because the held threads must be free before the export can notice the
    // stop and the window can hide.
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
    // Asked once for each attempt to close; hiding at the end raises no third question.
    EXPECT_EQ(window.panels->stopQuestions.size(), 2);

    // The export ends while the question is up: the question goes away and the window closes.
    TestWindow finishing;
    ASSERT_TRUE(finishing.open(fixture("mixed-plain.sav")));
    finishing.panels->saveAs = QString::fromStdString((folder / "done.csv").string());
    finishing->exportTable(TableFormat::csv);
    // Runs while the question is up and lets the export finish there, so the answer comes when
    // there is no longer anything to stop.
    finishing.panels->whileAsking = [&] {
        waitUntil([&] { return !finishing->state().busy; });
    };
    // "Keep Working" would normally hold the window open. Here it must not count, since the
    // question was withdrawn before it could be answered.
    finishing.panels->stopWork = false;
    EXPECT_TRUE(finishing->close());
    EXPECT_TRUE(finishing.panels->dismissed);
    EXPECT_FALSE(finishing->isVisible());
    EXPECT_TRUE(std::filesystem::exists(folder / "done.csv"));

    // An open is stopped without a question.
    TestWindow opening;
    opening->openTable(fixture("mixed-plain.sav"));
    opening->close();
    ASSERT_TRUE(waitUntil([&] { return !opening->isVisible(); }));
    // A stopped open loses nothing that cannot be read again, whereas an export may leave the user
    // without the file asked for; the question is kept for the latter.
    EXPECT_TRUE(opening.panels->stopQuestions.isEmpty());
}

TEST(Window, EscapeCancelsTheWorkAndTabGoesRoundThePanes) {
    TestWindow window;
    ASSERT_TRUE(window.open(sampleFile()));
    window->session().select(3); // gender: few values, so a frequency table to tab into
    ASSERT_TRUE(window.statisticsArrived());
    window->activateWindow();
    QApplication::setActiveWindow(window.window.get());
    auto& search = window->sidebar().searchField();
    search.setFocus();
    ASSERT_TRUE(waitUntil([&] { return search.hasFocus(); }));
    auto& data = window->dataArea();
    search.setFocus();
    const std::vector<QWidget*> order = {&window->sidebar().list(),
                                         &data.conditionField(),
                                         &data.grid(),
                                         &data.nextButton(),
                                         &data.detail().frequencyTable().view(),
                                         &data.detail().chart(),
                                         &search};
    // To the window, which hands them to its focus widget as the window system would.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(window->windowHandle(), key);
    };
    search.setFocus();
    for (QWidget* expected : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << QApplication::focusWidget()->metaObject()->className();
    }
    for (auto back = order.rbegin() + 1; back != order.rend(); ++back) {
        press(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *back)
            << QApplication::focusWidget()->metaObject()->className();
    }
    EXPECT_EQ(window->state().selected, 3); // passing through the grid chose no other variable
    // Down in the search field goes into the variables it found.
    search.setFocus();
    QTest::keyClick(&search, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &window->sidebar().list());

    ::setenv("LUMETRA_FAKE_READER", "stalls", 1); // reports a quarter, then nothing, ever
    window->session().setReaderOptions({LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}});
    window->openTable(fixture("no-rows.sav"));
    ASSERT_TRUE(waitUntil([&] { return window->busyOverlay().detailShown() == "25%"; }));
    EXPECT_EQ(QApplication::focusWidget(), &window->busyOverlay().cancelButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_EQ(window->dataArea().titleShown(), "Field survey.sav");
    EXPECT_TRUE(window.alerts.isEmpty());
}

// "t" is held by "b"'s label, which comes first; Enter chooses "t" itself, Down the first found.
TEST(Window, EnterInTheSearchChoosesTheVariableOfTheWholeNameTyped) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("mixed-118.dta")));
    auto& search = window->sidebar().searchField();
    const auto selectedName = [&] {
        const auto& state = window->state();
        return state.selected
                   ? state.table->variables()[static_cast<std::size_t>(*state.selected)].name
                   : std::string();
    };
    for (const auto& [key, chosen] :
         {std::pair{Qt::Key_Down, "b"}, std::pair{Qt::Key_Return, "t"}}) {
        search.setFocus();
        search.clear();
        QTest::keyClicks(&search, "T");
        window->sidebar().list().setCurrentIndex({});
        QTest::keyClick(&search, key);
        EXPECT_TRUE(waitUntil([&] { return selectedName() == chosen; })) << selectedName();
    }

    // A variable hidden from the grid stays listed, and looks hidden.
    search.clear();
    window->session().hideVariables({1});
    QApplication::processEvents();
    const VariableListModel& list = window->sidebar().listModel();
    EXPECT_TRUE(list.index(1).data(VariableListModel::hiddenRole).toBool());
    EXPECT_FALSE(list.index(0).data(VariableListModel::hiddenRole).toBool());
}

TEST(Window, TitleNamesTheFileShownAndALongNameIsElidedInTheMiddle) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    EXPECT_EQ(window->windowTitle(), "Lumetra");
    // 210 characters: too long for the header, yet within the 255 that common file systems allow
    // for a name.
    const std::string longName = std::string(200, 'n') + "-final.sav";
    std::filesystem::copy_file(fixture("mixed-plain.sav"), folder / longName);
    ASSERT_TRUE(window.open(folder / longName));
    EXPECT_EQ(window->windowTitle().toStdString(), longName + " \u2014 Lumetra");
    // A long title must shorten itself and not push the sidebar below its minimum width.
    EXPECT_GE(window->sidebar().width(), window->sidebar().minimumWidth());
    const auto* title = window->dataArea().findChild<ElidedLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->toolTip().toStdString(), longName);
    // The name is cut in the middle, so the ending, which tells similar files apart and shows the
    // format, stays readable. The tooltip still holds all of it.
    EXPECT_TRUE(title->shownText().contains(u'\u2026'));
    EXPECT_TRUE(title->shownText().endsWith("-final.sav"));
}

// Choosing a variable far to the right brings its column into view, and only sideways.
TEST(Window, ChoosingAVariableScrollsItsColumnIntoView) {
    lumetra::testing::ScratchDirectory folder;
    std::vector<lumetra::testing::ColumnSpec> columns;
    for (int variable = 0; variable < 300; ++variable) {
        std::string name = "v"; // in pieces: GCC 12 at -O3 warns on "v" + to_string
        name += std::to_string(variable);
        columns.push_back({name, {Cell::number(variable)}});
    }
    // Writes wide.sav into the folder; the window then reads it like any other file. With 300
    // columns most lie outside the view at any one time.
    const auto table = lumetra::testing::makeTable(folder, columns, "wide.sav");
    TestWindow window;
    ASSERT_TRUE(window.open(folder / "wide.sav"));
    DataGrid& grid = window->dataArea().grid();
    // The jumps go far right, far left and then to the middle, so a column is brought in from both
    // sides.
    for (const int chosen : {277, 3, 150}) {
        window->session().select(chosen);
        // Variable n stands in column n + 1, after the row numbers. The position is counted from
        // the left edge of the visible part, so a negative one means that the column begins out of
        // sight.
        const int left = grid.columnViewportPosition(chosen + 1);
        EXPECT_GE(left, 0) << chosen;
        EXPECT_LE(left + grid.columnWidth(chosen + 1), grid.viewport()->width()) << chosen;
    }
}

TEST(Window, TwoWindowsKeepTheirOwnState) {
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(first.open(sampleFile()));
    EXPECT_FALSE(second->state().table);
    EXPECT_FALSE(second->showsDataArea());
    ASSERT_TRUE(second.open(fixture("mixed-plain.sav")));
    first->session().select(1);
    EXPECT_NE(second->state().selected, 1);
    // Generations differ between windows too, so a number cannot be mistaken for that of another
    // window's table.
    EXPECT_NE(first->state().generation, second->state().generation);
    EXPECT_EQ(first->dataArea().titleShown(), "Field survey.sav");
    EXPECT_EQ(second->dataArea().titleShown(), "mixed-plain.sav");
}

// A computation that only a stop ends, for the first selection; the second returns at once.
VariableStatistics slowForColumnZero(const DataTable&, std::size_t column, std::stop_token stop,
                                     const std::vector<std::int64_t>*, std::optional<std::size_t>) {
    if (column == 0) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        throw OperationCancelled();
    }
    return {Summary{static_cast<std::int64_t>(column), 1.0, std::nullopt, 1.0, 1.0, 1.0}, {}, {}};
}

TEST(SummaryTask, AStaleComputationIsStoppedAndNeverPublished) {
    auto table = DataTable::open(fixture("mixed-plain.sav"));
    SummaryTask task;
    task.setCompute(&slowForColumnZero);
    QStringList published;
    QObject::connect(
        &task, &SummaryTask::computed,
        [&](const QString& key, const VariableStatistics&) { published.push_back(key); });
    task.refresh("g-0", table, 0);
    // Makes sure the first computation is under way before it is replaced; otherwise the test
    // might just drop work that had not begun.
    ASSERT_TRUE(waitUntil([&] { return task.running() == 1; }));
    for (int i = 1; i <= 9; ++i) {
        // Rounds 3, 6 and 9 take column 0, which ends only when stopped; the others take column 1,
        // which may be ready before the next refresh. Both kinds are out of date by the end and
        // must stay unpublished.
        task.refresh("g-" + QString::number(i), table, i % 3 == 0 ? 0 : 1);
    }
    task.refresh("g-last", table, 2);
    // Waiting for nothing to be running as well means that the stopped computations have ended, so
    // none of them can still publish after the check.
    ASSERT_TRUE(waitUntil([&] { return published.contains("g-last") && task.running() == 0; }));
    EXPECT_EQ(published, QStringList{"g-last"});
}

TEST(SummaryTask, AResultThatComesAfterItsKeyChangedIsDropped) {
    auto table = DataTable::open(fixture("mixed-plain.sav"));
    SummaryTask task;
    std::atomic<bool> release{false};
    task.setCompute([&](const DataTable&, std::size_t column, std::stop_token,
                        const std::vector<std::int64_t>*, std::optional<std::size_t>) {
        // Held until the key has changed, so the result for column 0 is sure to come too late.
        while (column == 0 && !release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        VariableStatistics statistics; // ignores the stop, as a computation on a slow disk might
        statistics.summary.n = static_cast<std::int64_t>(column);
        return statistics;
    });
    QStringList published;
    QObject::connect(
        &task, &SummaryTask::computed,
        [&](const QString& key, const VariableStatistics&) { published.push_back(key); });
    task.refresh("a", table, 0);
    // With no table and no column there is nothing to start, but the key still changes, which is
    // what makes the result for "a" stale.
    task.refresh("b", nullptr, std::nullopt); // a text variable: no work
    release = true;
    // Also keeps the test from ending while the computation still uses the local flag it captured
    // by reference.
    ASSERT_TRUE(waitUntil([&] { return task.running() == 0; }));
    // A result handed over from the other thread may be waiting as an event. Handling it first
    // gives a wrong publication its chance to show, so that an empty list means something.
    QApplication::processEvents();
    EXPECT_TRUE(published.isEmpty());
}

TEST(DetailTexts, LabelsInReadingOrderAndRanges) {
    Variable variable;
    variable.labels = {{"1", "Male"}, {"10", "Other"}, {"2", "Female"}};
    variable.ranges = {{Cell::number(9), Cell::number(9)},
                       {Cell::number(97), Cell::number(99)},
                       {Cell::text("NA"), Cell::text("NZ")}};
    EXPECT_EQ(valueLabelTexts(variable), (QStringList{"1 = Male", "2 = Female", "10 = Other"}));
    EXPECT_EQ(valueLabelTexts(variable, 2), (QStringList{"1 = Male", "2 = Female"}));
    EXPECT_EQ(missingRangeTexts(variable),
              (QStringList{"Missing: 9", "Missing: 97\u202699", "Missing: NA\u2026NZ"}));
}

} // namespace
} // namespace lumetra::app

namespace lumetra::app {
namespace {

// A survey whose dictionary says everything: its weight in the header and the statistics, the
// measure in the detail, a set's table a click away, the weight turned off and on.
TEST(Window, ShowsTheWholeDictionaryAndWeighsTheStatistics) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    EXPECT_EQ(window->dataArea().sizeShown(),
              "12 observations \u00B7 11 variables \u00B7 \u201CLumetra field test, wave 3\u201D"
              " \u00B7 Weighted by \u201Cwt\u201D");
    EXPECT_TRUE(window->dataArea().actions().documents->isEnabled());
    window->session().select(6); // brand2, in $brands
    ASSERT_TRUE(waitUntil([&] { return window->state().summary.has_value(); }));
    EXPECT_EQ(window->dataArea().detail().statisticShown(0), "7.5 (5 rows)");
    QToolButton& setButton = window->dataArea().detail().responseSetButton();
    EXPECT_TRUE(setButton.isVisibleTo(&window->dataArea()));
    EXPECT_EQ(setButton.text(), "$brands table\u2026");
    std::optional<ResponseSetTable> counted;
    QString countedRows;
    QObject::connect(&window->session(), &TableSession::responseSetCounted, window.window.get(),
                     [&](const ResponseSet&, const ResponseSetTable& counts, const QString& rows) {
                         counted = counts;
                         countedRows = rows;
                     });
    setButton.click();
    ASSERT_TRUE(waitUntil([&] { return counted.has_value(); }));
    EXPECT_EQ(counted->cases, 12);
    EXPECT_EQ(countedRows, "Counted over all 12 rows.");
    // Counted over a view, the table says which rows it counted, whatever the view becomes.
    window->session().filterRows("region == 1");
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->state().viewRows; }));
    counted.reset();
    setButton.click();
    ASSERT_TRUE(waitUntil([&] { return counted.has_value(); }));
    EXPECT_EQ(countedRows, "Counted over the 4 of 12 rows where region == 1.");
    // A condition refused leaves the rows as they were, and their count says which they are.
    window->session().filterRows("region == ");
    ASSERT_TRUE(waitUntil([&] { return !window->state().conditionMistake.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(window->dataArea().viewCountShown(), "still 4 of 12 rows where region == 1");
    window->session().filterRows("");
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));

    window->dataArea().actions().noWeight->trigger();
    ASSERT_TRUE(waitUntil([&] { return window->state().summary.has_value(); }));
    EXPECT_FALSE(window->state().view.weight);
    EXPECT_EQ(window->dataArea().detail().statisticShown(0), "7");
    EXPECT_EQ(window->dataArea().sizeShown().count("Weighted"), 0);
    window->session().select(3); // income
    window->dataArea().actions().weightBySelected->trigger();
    EXPECT_EQ(window->state().view.weight, std::optional<std::size_t>(3));

    // The weight the view chose travels into the file written, and the report says so.
    lumetra::testing::ScratchDirectory folder;
    window.panels->saveAs = QString::fromStdString((folder / "weighted.sav").string());
    window->exportTable(TableFormat::sav);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    QApplication::processEvents();
    const auto written = DataTable::open(folder / "weighted.sav");
    EXPECT_EQ(written->fileWeight(), std::optional<std::size_t>(3));
    ASSERT_FALSE(window.panels->reports.isEmpty());
    EXPECT_TRUE(window.panels->reports.back().contains(
        "its rows are weighted by \u201Cincome\u201D, as the view weights them, not by the "
        "file\u2019s own \u201Cwt\u201D"))
        << window.panels->reports.back().toStdString();
    window->dataArea().actions().noWeight->trigger();
    window.panels->saveAs = QString::fromStdString((folder / "unweighted.sav").string());
    window->exportTable(TableFormat::sav);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    EXPECT_FALSE(DataTable::open(folder / "unweighted.sav")->fileWeight());

    for (QWidget* dialog : QApplication::topLevelWidgets()) {
        if (dialog != window.window.get() && dialog->isVisible()) {
            dialog->close();
        }
    }
}

} // namespace
} // namespace lumetra::app

namespace lumetra::app {
namespace {

// The grid has the height first: at least 60 % of the window is rows, on a large window and on
// a short one (1400 × 900 at a scale factor of 2 is 700 × 450 of these pixels), where the detail
// block folds away; asked for, it comes back, and stays as the user leaves it.
// The header's one line holds the name and the size only when both fit: a long size (a file
// cut short says so) goes under the name, which keeps its room, at every height.
TEST(Window, ALongSizeGoesUnderTheNameAndTheNameStays) {
    lumetra::testing::ScratchDirectory folder;
    const std::string whole = lumetra::testing::readFile(fixture("many-rows.sav"));
    const auto cut = folder / "a-long-damaged-file-name-for-the-header-wave-3-final-version-2.sav";
    lumetra::testing::writeFile(cut, whole.substr(0, whole.size() * 2 / 3));
    TestWindow window;
    window->setMinimumSize(0, 0);
    window.panels->filesToOpen = {QString::fromStdString(cut.string())};
    window->chooseAndOpenDamaged();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    const auto* title = window->dataArea().findChild<ElidedLabel*>();
    ASSERT_NE(title, nullptr);
    for (const QSize size : {QSize(1280, 800), QSize(700, 450)}) {
        window->resize(size);
        QApplication::processEvents();
        EXPECT_GE(title->shownText().size(), 20)
            << size.width() << ": " << title->shownText().toStdString();
        EXPECT_TRUE(window->dataArea().sizeShown().contains("the file is cut short"));
    }
}

TEST(Window, TheRowsHaveMostOfTheHeight) {
    TestWindow window;
    ASSERT_TRUE(window.open(sampleFile()));
    window->setMinimumSize(0, 0);
    // The first size on most screens, a tall window, and a short one (a scale factor of 2).
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(700, 450)}) {
        window->resize(size);
        QApplication::processEvents();
        const int rows = window->dataArea().grid().viewport()->height();
        EXPECT_GE(rows * 10, window->height() * 6)
            << size.width() << "x" << size.height() << ": " << rows << " of " << window->height();
    }
    QAction& details = *window->dataArea().actions().details;
    EXPECT_FALSE(details.isChecked()); // folded on the short window
    details.trigger();
    QApplication::processEvents();
    EXPECT_TRUE(details.isChecked());
    EXPECT_GT(window->dataArea().detail().height(), 0);
    window->resize(QSize(1600, 1000));
    QApplication::processEvents();
    EXPECT_TRUE(details.isChecked());
}

} // namespace
} // namespace lumetra::app
