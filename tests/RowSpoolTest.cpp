/*
 * Checks the file in which a table keeps its encoded rows: rows come back by index as they went
 * in, and bad indexes, bad checkpoints and cut or overwritten bytes end in an error. Most tests
 * open many-rows.sav, whose cells follow from the row index, so expectedManyRow can tell what a
 * row must hold without a second reader. offsets() says where each record starts and ends with the
 * file's length. Together with the raw descriptor it lets a test damage one chosen row and then
 * see that a neighbour still reads.
 */
#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumetra {
namespace {

using testing::fixture;

// Row 3, for instance, is 3, 1.5 and "row 3". Halves are exact in a double, so the cells can be
// compared for equality.
std::vector<Cell> expectedManyRow(std::int64_t i) {
    return {Cell::number(static_cast<double>(i)), Cell::number(static_cast<double>(i) / 2.0),
            Cell::text("row " + std::to_string(i))};
}

// FAIL() returns from this helper only, so a caller goes on to its next index after a failure.
void expectOutside(const DataTable& table, std::int64_t index) {
    try {
        table.row(index);
        FAIL() << "read row " << index;
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(), "Row is outside the table.");
    }
}

TEST(RowSpool, RowsWrittenAcrossManyFlushesReadBackIdentically) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    ASSERT_EQ(table->rowCount(), 20000);
    // Large enough that the spool was written in many batches.
    ASSERT_GT(table->spool().offsets().back(), 10 * RowSpool::writeThreshold);
    for (std::int64_t i = 0; i < table->rowCount(); ++i) {
        ASSERT_EQ(table->row(i), expectedManyRow(i)) << "row " << i;
    }
}

TEST(RowSpool, SpoolIsUnlinkedPrivateAndExactlyAsLongAsItsRecords) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    struct stat status {};
    ASSERT_EQ(::fstat(table->spool().descriptor(), &status), 0);
    // No links means that no path leads to the file and the system frees it once the last
    // descriptor is closed.
    EXPECT_EQ(status.st_nlink, 0u) << "the spool still has a name";
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), table->spool().offsets().back());
    auto offsets = table->spool().offsets();
    EXPECT_EQ(offsets.front(), 0u);
    // With less_equal, equal neighbours count as unsorted too, so the offsets must rise strictly:
    // no record may be empty.
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end(), std::less_equal<>()));
}

// The checkpoints of wide records are taken only where they can be: inside their records, in
// order, as many for each record.
TEST(RowSpool, CellCheckpointsOutsideTheirRecordsAreRefused) {
    struct Case {
        const char* what;
        std::size_t perRecord;
        std::vector<std::uint64_t> offsets;
        bool taken;
    };
    // Offsets count from the start of their own record and are listed record by record: in {3, 9,
    // 1, 19} the second record begins again at 1. For 20-byte records 1 and 19 are taken, 0 and 20
    // are not. Two records at one checkpoint each need two offsets, so {5} is too few.
    const Case cases[] = {
        {"one a record", 1, {5, 7}, true},
        {"two a record", 2, {3, 9, 1, 19}, true},
        {"too few", 1, {5}, false},
        {"at the record's start", 1, {0, 7}, false},
        {"past the record's end", 1, {5, 20}, false},
        {"out of order", 2, {9, 3, 1, 19}, false},
        {"none a record", 0, {}, false},
    };
    testing::ScratchDirectory folder;
    for (const Case& test : cases) {
        // Each case gets a new spool, so checkpoints taken by one cannot affect the next.
        RowSpool spool(folder.path());
        for (int record = 0; record < 2; ++record) {
            spool.writeBuffer().append(std::string_view("[0123456789abcdefgh]")); // 20 bytes
            spool.commitRecord();
        }
        spool.flush();
        if (test.taken) {
            EXPECT_NO_THROW(spool.adoptCellCheckpoints(1024, test.perRecord, test.offsets))
                << test.what;
        } else {
            EXPECT_THROW(spool.adoptCellCheckpoints(1024, test.perRecord, test.offsets),
                         orvo::OrvoError)
                << test.what;
        }
    }
}

TEST(RowSpool, IndexesOutsideTheTableAreRefused) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    expectOutside(*table, -1);
    expectOutside(*table, table->rowCount());
    EXPECT_EQ(table->row(table->rowCount() - 1), expectedManyRow(table->rowCount() - 1));

    // Without rows even index 0 equals the row count and is refused.
    auto empty = DataTable::open(fixture("no-rows.sav"));
    expectOutside(*empty, 0);
    expectOutside(*empty, -1);
}

TEST(RowSpool, ShortReadIsReportedAndTheNextReadMaySucceed) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    std::string first = std::to_string(table->spool().offsets()[1]);
    // Cut the spool behind the table's back: the last rows can no longer be read whole.
    ASSERT_EQ(
        ::ftruncate(table->spool().descriptor(), static_cast<off_t>(table->spool().offsets()[10])),
        0);
    // Row 10 starts exactly where the file now ends, so none of its bytes are left.
    try {
        table->row(10);
        FAIL() << "read a row past the end of the spool";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot read the local row cache.");
    }
    // Row 9 ends at that same offset and is still whole; the failed read must not have spoiled the
    // table for later ones.
    EXPECT_EQ(table->row(9), expectedManyRow(9));
}

TEST(RowSpool, DamagedRecordFailsWithTheDecodersError) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    const char garbage[] = "{{{";
    // Three bytes are overwritten in place, without the literal's terminator. Record 5 keeps its
    // length and the offsets still hold, which is why row 6 reads as before.
    ASSERT_EQ(::pwrite(table->spool().descriptor(), garbage, 3,
                       static_cast<off_t>(table->spool().offsets()[5])),
              3);
    EXPECT_THROW(table->row(5), JsonDecodingError);
    EXPECT_EQ(table->row(6), expectedManyRow(6));
}

TEST(Threads, RowsOfOneTableReadFromSeveralThreads) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    std::vector<std::thread> readers;
    std::atomic<int> mismatches{0};
    for (int reader = 0; reader < 4; ++reader) {
        // The reader's number is captured by value because the loop changes it while threads
        // start. The readers take rows 0, 7, 14 and 1, 8, 15 and so on, so they work close
        // together in the file but never on the same row.
        readers.emplace_back([&, reader] {
            for (std::int64_t i = reader; i < table->rowCount(); i += 7) {
                if (table->row(i) != expectedManyRow(i)) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : readers) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(RowSpool, EachRowIsOnePositionedRead) {
    auto table = DataTable::open(fixture("many-rows.sav"));
    // row() must not depend on the descriptor's shared position.
    ASSERT_EQ(::lseek(table->spool().descriptor(), 0, SEEK_SET), 0);
    // A seek followed by a read would leave the position behind the last record. It must still be
    // 0, since threads reading one table share this descriptor and would move each other's
    // position.
    EXPECT_EQ(table->row(19999), expectedManyRow(19999));
    EXPECT_EQ(::lseek(table->spool().descriptor(), 0, SEEK_CUR), 0);
}

} // namespace
} // namespace lumetra
