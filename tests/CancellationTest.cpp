/*
 * Stops opens, exports and batches through a std::stop_token and checks that each ends with
 * OperationCancelled and leaves nothing behind. In the tests that stop midway, the progress
 * callback itself requests the stop, so the moment depends on the work done and not on a timer.
 * What could be left over is then looked for: child processes, open descriptors, staged files and
 * batch folders.
 */
#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/DataTable.h"
#include "TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stop_token>
#include <sys/wait.h>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

using testing::hasChildren;

TEST(Cancellation, AnOpenStoppedWhileTheReaderWorksEndsItAndLeavesNothing) {
    ::setenv("LUMETRA_FAKE_READER", "stalls", 1);
    // Counted before the open, so that a descriptor kept after the cancelled one shows up as a
    // difference.
    const std::size_t descriptorsBefore = testing::openDescriptorCount();
    std::stop_source stop;
    // The fake reader reports a quarter and then never speaks again: only the stop ends the open.
    HelperOptions reader{LUMETRA_FAKE_READER_PATH, std::chrono::hours(1), {}};
    EXPECT_THROW(DataTable::open(
                     testing::fixture("mixed-plain.sav"),
                     [&](const Progress&) { stop.request_stop(); }, stop.get_token(), reader),
                 OperationCancelled);
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_FALSE(hasChildren());
    EXPECT_EQ(testing::openDescriptorCount(), descriptorsBefore);
}

TEST(Cancellation, AnOpenStoppedBeforeItStartsReadsNothing) {
    std::stop_source stop;
    // The token is already stopped when open receives it, so no progress is needed to trigger the
    // exception.
    stop.request_stop();
    EXPECT_THROW(DataTable::open(testing::fixture("mixed-plain.sav"), {}, stop.get_token()),
                 OperationCancelled);
    EXPECT_FALSE(hasChildren());
}

// A stop in the middle of an export leaves the destination as it was and no staging behind.
class ExportCancellationTest : public ::testing::TestWithParam<TableFormat> {};

TEST_P(ExportCancellationTest, LeavesTheDestinationAsItWas) {
    // The table is opened before the temporary folder is overridden, so the folder checked at the
    // end sees the export's files and not those of the open.
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    ScratchDirectory folder;
    ScratchDirectory temporary;
    const auto destination = folder / "out";
    testing::writeFile(destination, "precious");
    std::stop_source stop;
    std::int64_t rowsSeen = 0;
    {
        testing::TemporaryDirectoryOverride override(temporary.path());
        EXPECT_THROW(TableExport::write(
                         *table, GetParam(), destination,
                         [&](const Progress& step) {
                             rowsSeen = step.done;
                             // Later steps may request the stop again, which has no further
                             // effect. rowsSeen keeps the last count reported.
                             stop.request_stop();
                         },
                         stop.get_token()),
                     OperationCancelled);
    }
    EXPECT_GT(rowsSeen, 0);
    // Strictly fewer rows than the table holds proves that the export was cut short and not
    // cancelled after its last row.
    EXPECT_LT(rowsSeen, table->rowCount());
    EXPECT_EQ(testing::readFile(destination), "precious");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "staging left behind";
}

// The format's raw value becomes the test's name suffix, so it must be unique and made of
// characters GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Formats, ExportCancellationTest, ::testing::ValuesIn(allTableFormats),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

TEST(Cancellation, ABatchStoppedOnItsSecondFileLeavesNoFolder) {
    ScratchDirectory destination;
    std::stop_source stop;
    const std::vector<std::filesystem::path> sources{testing::fixture("mixed-plain.sav"),
                                                     testing::fixture("many-rows.sav")};
    EXPECT_THROW(convertBatch(
                     sources, destination.path(), TableFormat::csv,
                     [&](const Progress& step) {
                         // A done count of 1 means that the first file is finished, so the batch
                         // folder has content to be removed when the stop arrives.
                         if (step.done == 1) {
                             stop.request_stop();
                         }
                     },
                     stop.get_token()),
                 OperationCancelled);
    EXPECT_TRUE(std::filesystem::is_empty(destination.path()));
}

} // namespace
} // namespace lumetra
