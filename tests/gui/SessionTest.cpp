// The session alone, without a window: what it does with each intent while idle and while busy.
#include "GuiTestSupport.h"
#include "LumetraDirect/session/TableSession.h"

#include <gtest/gtest.h>

namespace lumetra::app {
namespace {

using namespace std::chrono_literals;
using lumetra::testing::fixture;
using lumetra::testing::sampleFile;
using testing::waitUntil;

bool openAndWait(TableSession& session, const std::filesystem::path& file,
                 const QString& encoding = {}) {
    return session.open(file, encoding) && waitUntil([&] { return !session.state().busy; });
}

TEST(Session, WhileAJobRunsEveryOtherIntentIsRefusedAndCancelLeavesAllAsItWas) {
    lumetra::testing::ScratchDirectory folder;
    TableSession session;
    ASSERT_TRUE(openAndWait(session, fixture("mixed-plain.sav")));
    const auto before = session.state().table;

    ::setenv("LUMETRA_FAKE_READER", "stalls", 1); // a quarter read, then nothing, ever
    session.setReaderOptions({LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}});
    ASSERT_TRUE(session.open(fixture("no-rows.sav")));
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_TRUE(session.state().busy);
    struct Intent {
        const char* name;
        std::function<bool()> attempt;
    };
    const Intent refused[] = {
        {"another open",
         [&] {
             return session.open(sampleFile());
         }},
        {"an export",
         [&] {
             return session.exportTable(TableFormat::csv, folder / "x.csv");
         }},
        {"a batch",
         [&] {
             return session.batchExport({sampleFile()}, folder.path(), TableFormat::csv);
         }},
        {"a find",
         [&] {
             return session.findValue("1", 0);
         }},
        {"go to row",
         [&] {
             return session.goToRow(0, true);
         }},
    };
    for (const Intent& intent : refused) {
        EXPECT_FALSE(intent.attempt()) << intent.name;
    }
    EXPECT_TRUE(session.lastFindQuery().isEmpty()); // a refused find is not remembered

    // An open is simply stopped when the window closes; the close waits for the stop.
    EXPECT_FALSE(session.asksBeforeStopping());
    int readyToClose = 0;
    QObject::connect(&session, &TableSession::readyToClose, [&] { ++readyToClose; });
    EXPECT_FALSE(session.closeWhenIdle());
    ASSERT_TRUE(waitUntil([&] { return !session.state().busy; }));
    EXPECT_EQ(readyToClose, 1);
    EXPECT_EQ(session.state().table, before);
    EXPECT_TRUE(session.state().message.isEmpty());
    EXPECT_TRUE(session.closeWhenIdle());
}

// What the window offers is what the session says: allowed, refused with a sentence to say, or
// off. One row of expectations for each state a window is in.
TEST(Session, SaysWhichIntentsAreAllowedInEachState) {
    enum Shown { off, refused, allowed };
    const Intent intents[] = {
        Intent::reopen,           Intent::chooseCatalog,   Intent::exportTable, Intent::batchExport,
        Intent::chooseRows,       Intent::goToRow,         Intent::findValue,   Intent::weigh,
        Intent::countResponseSet, Intent::arrangeVariables};
    struct State {
        const char* name;
        std::function<void(TableSession&)> enter;
        std::vector<Shown> expected; // in the order of intents
    };
    const auto stalledOpen = [](TableSession& session, const char* how) {
        ::setenv("LUMETRA_FAKE_READER", how, 1);
        session.setReaderOptions({LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}});
        ASSERT_TRUE(session.open(fixture("many-rows.sav")));
    };
    const State states[] = {
        {"nothing open",
         [](TableSession&) {},
         {off, off, refused, allowed, off, off, off, off, off, off}},
        {"a table open",
         [](TableSession& session) {
             ASSERT_TRUE(openAndWait(session, fixture("mixed-plain.sav")));
         },
         {allowed, off, allowed, allowed, allowed, allowed, allowed, allowed, allowed, allowed}},
        {"another file being read",
         [&](TableSession& session) {
             ASSERT_TRUE(openAndWait(session, fixture("mixed-plain.sav")));
             stalledOpen(session, "stalls");
         },
         {off, off, off, off, off, off, off, allowed, off, allowed}},
        {"its first rows shown",
         [&](TableSession& session) {
             stalledOpen(session, "shows-then-stalls");
             ASSERT_TRUE(waitUntil([&] { return session.state().firstRowsOnly; }));
         },
         {off, off, off, off, refused, refused, refused, refused, refused, allowed}},
    };
    for (const State& state : states) {
        TableSession session;
        state.enter(session);
        for (std::size_t i = 0; i < std::size(intents); ++i) {
            const Availability now = session.availability(intents[i]);
            const Shown shown = now.allowed ? allowed : now.refusal.isEmpty() ? off : refused;
            EXPECT_EQ(shown, state.expected[i]) << state.name << ", intent " << i;
        }
        ::unsetenv("LUMETRA_FAKE_READER"); // once the reader has started
        session.cancel();
        ASSERT_TRUE(waitUntil([&] { return !session.state().busy; }));
    }

    // Asked anyway, a refused intent says its sentence and does nothing.
    TableSession session;
    stalledOpen(session, "shows-then-stalls");
    ASSERT_TRUE(waitUntil([&] { return session.state().firstRowsOnly; }));
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_FALSE(session.chooseRows("x > 1", {}));
    EXPECT_EQ(session.state().message,
              "\u201Cmany-rows.sav\u201D is still being read: filtering and sorting wait until it "
              "is whole.");
    EXPECT_TRUE(session.state().view.condition.empty());
    session.cancel();
    ASSERT_TRUE(waitUntil([&] { return !session.state().busy; }));
    session.dismissMessage();
    EXPECT_FALSE(session.exportTable(TableFormat::csv, "never.csv"));
    EXPECT_EQ(session.state().message, "Open a table first.");
}

TEST(Session, TheSameFileReadAgainKeepsThePlaceAndAFailureKeepsTheTable) {
    TableSession session;
    ASSERT_TRUE(openAndWait(session, sampleFile()));
    session.select(4);
    session.setPage(3);
    session.setQuery("a");
    const auto generation = session.state().generation;
    ASSERT_TRUE(openAndWait(session, sampleFile(), "windows-1252"));
    EXPECT_EQ(session.state().selected, 4);
    EXPECT_EQ(session.state().page, 3);
    EXPECT_EQ(session.state().query, "a");
    EXPECT_EQ(session.state().encoding, "windows-1252");
    EXPECT_NE(session.state().generation, generation);

    const auto table = session.state().table;
    lumetra::testing::ScratchDirectory folder;
    lumetra::testing::writeFile(folder / "notes.sav", "not data");
    ASSERT_TRUE(openAndWait(session, folder / "notes.sav"));
    EXPECT_TRUE(session.state().message.startsWith("Cannot read \u201Cnotes.sav\u201D"));
    EXPECT_EQ(session.state().table, table);
    EXPECT_EQ(session.state().page, 3);
}

TEST(Session, GoToRowAndFindRevealTheRowOnItsPage) {
    TableSession session;
    ASSERT_TRUE(openAndWait(session, fixture("many-rows.sav")));
    std::vector<std::pair<std::int64_t, bool>> revealed;
    QObject::connect(&session, &TableSession::rowRevealed, [&](std::int64_t row, bool whole) {
        revealed.emplace_back(row, whole);
        EXPECT_EQ(session.state().page, row / rowsPerPage); // turned to before it is shown
    });
    EXPECT_TRUE(session.goToRow(450, true));
    EXPECT_FALSE(session.goToRow(20000, true)); // past the last row
    session.select(0);
    ASSERT_TRUE(session.findValue("1234", 0));
    ASSERT_TRUE(waitUntil([&] { return !session.state().busy; }));
    EXPECT_EQ(session.lastFindQuery(), "1234");
    EXPECT_EQ(revealed, (std::vector<std::pair<std::int64_t, bool>>{{450, true}, {1234, false}}));
}

TEST(Session, RowsChosenAndVariablesShownAreWhatPagesStatisticsAndExportsFollow) {
    lumetra::testing::ScratchDirectory folder;
    TableSession session;
    ASSERT_TRUE(openAndWait(session, fixture("mixed-rows.sav")));
    const auto idle = [&] {
        return waitUntil([&] { return !session.state().busy; });
    };

    // A mistake is said under the field and changes nothing.
    EXPECT_FALSE(session.filterRows("q1 >"));
    EXPECT_EQ(session.state().conditionMistake,
              "Expected a value after \u201C>\u201D at column 5.");
    EXPECT_EQ(session.state().mistakeColumn, 5u);
    EXPECT_FALSE(session.state().viewRows);

    // q1 1 and the user-missing 9 are left out; then the rows sorted by id, descending.
    ASSERT_TRUE(session.filterRows("q1 != 1"));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(session.state().conditionMistake.isEmpty());
    EXPECT_EQ(rowCount(session.state()), 3);
    EXPECT_EQ(viewCountText(session.state()), "3 of 5 rows");
    ASSERT_TRUE(session.sortBy(0, false));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(session.sortBy(0, false)); // again: descending
    ASSERT_TRUE(idle());
    EXPECT_EQ(*session.state().viewRows, (std::vector<std::int64_t>{4, 3, 2}));
    EXPECT_EQ(session.state().view.condition, "q1 != 1"); // the sort kept the condition

    // The statistics of the selected variable are those of the rows shown.
    session.select(0);
    ASSERT_TRUE(waitUntil([&] { return session.state().summary.has_value(); }));
    EXPECT_EQ(session.state().summary->n, 3);

    // A row the condition left out is not gone to; one it kept is, at its place in the view.
    std::vector<std::int64_t> revealed;
    QObject::connect(&session, &TableSession::rowRevealed,
                     [&](std::int64_t row, bool) { revealed.push_back(row); });
    EXPECT_FALSE(session.goToRow(0, true));
    ASSERT_FALSE(session.state().message.isEmpty());
    EXPECT_EQ(session.state().message,
              "Row 1 does not meet the condition \u201Cq1 != 1\u201D, so it is not shown.");
    session.dismissMessage();
    EXPECT_TRUE(session.goToRow(2, true));
    EXPECT_EQ(revealed, (std::vector<std::int64_t>{2}));

    // Hidden and moved variables, rows in the view's order, labels as shown.
    session.hideVariables({1, 3, 5, 6});
    session.moveVariable(4, -1); // name before q1
    EXPECT_EQ(shownColumns(session.state()), (std::vector<std::size_t>{0, 4, 2}));
    session.setPresentation({.valueLabels = true});
    ASSERT_TRUE(session.exportTable(TableFormat::csv, folder / "view.csv"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(lumetra::testing::readFile(folder / "view.csv"),
              "\xEF\xBB\xBFid,name,q1\r\n5,Not asked,Agree\r\n4,Zo\u00EB \u2013 \u65E5\u672C\u8A9E "
              "\u2713,Neutral\r\n3,\"line one\nline two\r\nline three\",Agree\r\n");

    // Escape's "show all rows": every row, in the file's order.
    ASSERT_TRUE(session.showAllRows());
    EXPECT_FALSE(session.state().viewRows);
    EXPECT_EQ(rowCount(session.state()), 5);
}

} // namespace
} // namespace lumetra::app
