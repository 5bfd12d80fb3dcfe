/*
 * Calls the static parse callbacks by hand, with no data file, to pin down which calls they accept
 * and what they leave in a dictionary and a row spool. Variables are declared first, values follow
 * cell by cell, and finish() closes the parse; labels may come even after the rows. The callbacks
 * share their state through the context pointer and answer with ReadStat's OK or ABORT code. The
 * last test turns to the spool's writer and compares its output without helpers to its output with
 * three.
 */
#include "helper/ReadStatHandlers.h"

#include "LumetraCore/spool/RowSpool.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "helper/SpoolWriter.h"

#include <gtest/gtest.h>

namespace lumetra::helper {
namespace {

// The collecting end of a parse: the dictionary and a spool of its own.
struct Collected {
    TableDictionary dictionary;
    RowSpool spool{orvo::temporaryDirectory()};
    // Members are built in the order declared, so the dictionary and the spool must stand above
    // the handlers that fill them.
    ReadStatHandlers handlers{dictionary, spool};
    // Kept as members because the tests pass these same structs again with each value.
    readstat_variable_t first{};
    readstat_variable_t second{};

    // The callbacks take their object as an untyped pointer, so this must point to the handlers
    // and not to the struct around them.
    void* context() { return &handlers; }
    // Declares two numeric variables, as a file's dictionary would before its rows.
    void declareTwoNumbers() {
        first.index = 0;
        first.index_after_skipping = 0;
        first.type = READSTAT_TYPE_DOUBLE;
        // Copied once the type is set, so that the two variables differ only in their indexes.
        second = first;
        second.index = 1;
        second.index_after_skipping = 1;
        // ASSERT_ macros return from the function they stand in, which must therefore return void.
        ASSERT_EQ(ReadStatHandlers::handleVariable(0, &first, nullptr, context()),
                  READSTAT_HANDLER_OK);
        ASSERT_EQ(ReadStatHandlers::handleVariable(1, &second, nullptr, context()),
                  READSTAT_HANDLER_OK);
    }
};

TEST(ReadStatHandlers, KindsOfEveryStorageType) {
    EXPECT_EQ(kindOfType(READSTAT_TYPE_STRING), "String");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_STRING_REF), "String");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_INT8), "Int8");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_INT16), "Int16");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_INT32), "Int32");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_FLOAT), "Float32");
    EXPECT_EQ(kindOfType(READSTAT_TYPE_DOUBLE), "Float64");
    // No storage type has the number 42: an unlisted type gets a name of its own instead of a
    // failure.
    EXPECT_EQ(kindOfType(static_cast<readstat_type_t>(42)), "Unknown");
}

TEST(ReadStatHandlers, AbortOnAbsentArguments) {
    Collected parse;
    void* context = &parse.handlers;
    readstat_value_t value{};
    readstat_variable_t variable{};
    // The absent third argument is not what aborts here: declareTwoNumbers() passes none either
    // and gets OK.
    EXPECT_EQ(ReadStatHandlers::handleVariable(0, nullptr, nullptr, context),
              READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleVariable(0, &variable, nullptr, nullptr),
              READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValueLabel(nullptr, value, "label", context),
              READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValueLabel("set", value, nullptr, context),
              READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValueLabel("set", value, "label", nullptr),
              READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValue(0, nullptr, value, context), READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValue(0, &variable, value, nullptr), READSTAT_HANDLER_ABORT);
    // ReadStat reports an aborting handler with this sentence, which the open passes on.
    EXPECT_STREQ(readstat_error_message(READSTAT_ERROR_USER_ABORT),
                 "The parsing was aborted (callback returned non-zero value)");
}

TEST(ReadStatHandlers, AbortOnValuesOutOfOrder) {
    Collected parse;
    void* context = parse.context();
    parse.declareTwoNumbers();
    auto& first = parse.first;
    auto& second = parse.second;

    readstat_value_t value{};
    value.type = READSTAT_TYPE_DOUBLE;
    value.v.double_value = 1;
    // Row 0 has to begin with its first variable, and row 1 cannot begin before row 0 is there.
    // Both refusals leave the position untouched, so the proper start of row 0 is still accepted
    // after them.
    EXPECT_EQ(ReadStatHandlers::handleValue(0, &second, value, context), READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValue(1, &first, value, context), READSTAT_HANDLER_ABORT);
    EXPECT_EQ(ReadStatHandlers::handleValue(0, &first, value, context), READSTAT_HANDLER_OK);
    EXPECT_EQ(ReadStatHandlers::handleValue(0, &second, value, context), READSTAT_HANDLER_OK);
    // Row 0 already has its two cells, so a further value for it is refused.
    EXPECT_EQ(ReadStatHandlers::handleValue(0, &first, value, context), READSTAT_HANDLER_ABORT);
    // A refusal for order is told by the return code alone; no exception is kept for rethrowing.
    EXPECT_NO_THROW(parse.handlers.throwStoredFailure());
    parse.handlers.finish("x.sav");
    EXPECT_EQ(parse.spool.rowCount(), 1);
}

TEST(ReadStatHandlers, LabelsArrivingAfterTheRowsLandInTheirSet) {
    Collected parse;
    void* context = &parse.handlers;
    readstat_variable_t variable{};
    variable.type = READSTAT_TYPE_INT32;
    ASSERT_EQ(ReadStatHandlers::handleVariable(0, &variable, "set", context), READSTAT_HANDLER_OK);
    readstat_value_t one{};
    one.type = READSTAT_TYPE_INT32;
    one.v.i32_value = 1;
    // With a single variable declared, this one value completes the row.
    ASSERT_EQ(ReadStatHandlers::handleValue(0, &variable, one, context), READSTAT_HANDLER_OK);
    ASSERT_EQ(ReadStatHandlers::handleValueLabel("set", one, "first", context),
              READSTAT_HANDLER_OK);
    // The same value labelled twice keeps the later label, so the set ends with one entry, "1" to
    // "second".
    ASSERT_EQ(ReadStatHandlers::handleValueLabel("set", one, "second", context),
              READSTAT_HANDLER_OK);
    parse.handlers.finish("x.dta");
    EXPECT_EQ(parse.dictionary.sets, std::vector<std::string>{"set"});
    EXPECT_EQ(parse.dictionary.labels, (LabelSets{{"set", {{"1", "second"}}}}));
    // Labels travel once, in their set; the table attaches them to the variable.
    EXPECT_TRUE(parse.dictionary.variables[0].labels.empty());
}

TEST(ReadStatHandlers, AnIncompleteLastRowIsRefused) {
    Collected parse;
    void* context = parse.context();
    parse.declareTwoNumbers();
    auto& first = parse.first;
    readstat_value_t value{};
    value.type = READSTAT_TYPE_DOUBLE;
    // One cell of two: the row is begun but not ended when finish() is called.
    ASSERT_EQ(ReadStatHandlers::handleValue(0, &first, value, context), READSTAT_HANDLER_OK);
    try {
        parse.handlers.finish("x.sav");
        FAIL() << "finished half a row";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Cannot read \u201Cx.sav\u201D: its last row is incomplete.");
    }
}

} // namespace
} // namespace lumetra::helper

namespace lumetra::helper {
namespace {

// The rows a team of encoders writes are, byte for byte, the rows one encoder writes: records,
// their ends and a wide row's checkpoints, whatever the rows' widths and texts.
TEST(SpoolWriterThreads, ATeamOfEncodersWritesWhatOneDoes) {
    struct Written {
        std::string bytes;
        std::vector<std::uint64_t> ends;
        std::vector<std::uint64_t> checkpoints;
    };
    const auto write = [](std::size_t helpers, std::size_t cellsPerRow) {
        RowSpool spool(orvo::temporaryDirectory());
        std::vector<std::uint64_t> checkpoints;
        {
            SpoolWriter writer(spool, helpers);
            writer.keepCellCheckpoints(cellsPerRow);
            // Keeps the work near 200000 cells at each width: 200000 rows of 1 cell, 10000 of 20,
            // 66 of 3000. The floor of 50 rows would matter only above 4000 cells a row.
            const int rows = static_cast<int>(std::max<std::size_t>(50, 200000 / cellsPerRow));
            for (int row = 0; row < rows; ++row) {
                for (std::size_t cell = 0; cell < cellsPerRow; ++cell) {
                    // The kind of cell shifts by one with each row, so even a table of one column
                    // holds numbers, texts and missing values in turn.
                    switch ((row + cell) % 3) {
                    case 0:
                        writer.appendNumber(row * 1.5 + static_cast<double>(cell));
                        break;
                    case 1:
                        // Texts run from 3 to 9 bytes, so record lengths vary, and carry a quote,
                        // a line break and a semicolon.
                        writer.appendText(std::string(row % 7, 'a') + "\"\n;");
                        break;
                    default:
                        writer.appendMissing(row % 2 ? "." : ".a");
                    }
                }
                writer.endRow();
            }
            writer.finish();
            checkpoints = writer.takeCellCheckpoints();
        }
        Written written;
        const auto offsets = spool.offsets();
        written.ends.assign(offsets.begin(), offsets.end());
        written.checkpoints = std::move(checkpoints);
        std::string record;
        // Only a sample of the records is compared by content: 201 of 200000 rows, 11 of 10000,
        // and just row 0 of 66. The ends are compared for every row.
        for (std::int64_t row = 0; row < spool.rowCount(); row += 997) {
            written.bytes += spool.readRecord(row, record);
        }
        return written;
    };
    for (std::size_t cells : {std::size_t{1}, std::size_t{20}, std::size_t{3000}}) {
        const Written alone = write(0, cells);
        const Written team = write(3, cells);
        EXPECT_EQ(alone.ends, team.ends) << cells;
        EXPECT_EQ(alone.checkpoints, team.checkpoints) << cells;
        EXPECT_EQ(alone.bytes, team.bytes) << cells;
        // Two empty results would also be equal; this makes sure that rows were written, 66 being
        // the fewest.
        EXPECT_GT(alone.ends.size(), 50u);
    }
}

} // namespace
} // namespace lumetra::helper
