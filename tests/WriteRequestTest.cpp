// Both sides of the helper's write verb: the rows it is sent and the one frame it answers in.
// The helper trusts nothing it is sent, nor the application anything it answers.
#include "LumetraCore/helper/WriteRequest.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/ReportMessages.h"
#include "LumetraCore/helper/WriterReport.h"
#include "OrvoKit/OrvoError.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using namespace writeRequest;

TEST(WriteRequest, EveryKindOfCellReadsBackAndACutOneIsRefused) {
    RowBatch batch;
    batch.number(-0.5);
    batch.missing();
    batch.tagged('z');
    batch.text(std::string("a\0b", 3));
    batch.text("");
    batch.longText(70000);
    const std::string payload(batch.payload());

    RowBatchReader reader(payload);
    std::vector<RequestCell> cells;
    while (!reader.atEnd()) {
        cells.push_back(reader.next());
    }
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].code, CellCode::number);
    EXPECT_EQ(cells[0].number, -0.5);
    EXPECT_EQ(cells[1].code, CellCode::missing);
    EXPECT_EQ(cells[2].tag, 'z');
    EXPECT_EQ(cells[3].text, std::string_view("a\0b", 3));
    EXPECT_EQ(cells[4].code, CellCode::text);
    EXPECT_TRUE(cells[4].text.empty());
    EXPECT_EQ(cells[5].index, 70000u);

    // Cut anywhere inside a cell, the batch is out of shape; so is a code of no cell.
    const std::size_t cellEnds[] = {9, 10, 12, 20, 25, 30};
    for (std::size_t length = 1; length < payload.size(); ++length) {
        if (std::find(std::begin(cellEnds), std::end(cellEnds), length) != std::end(cellEnds)) {
            continue;
        }
        RowBatchReader cut(std::string_view(payload).substr(0, length));
        EXPECT_THROW(
            {
                while (!cut.atEnd()) {
                    cut.next();
                }
            },
            orvo::OrvoError)
            << length;
    }
    RowBatchReader unknown("x");
    EXPECT_THROW(unknown.next(), orvo::OrvoError);
}

TEST(WriterReport, OneFrameIsTheWholeReport) {
    struct Case {
        const char* name;
        std::string bytes;
        bool shapely;
    };
    std::string unknownFrame;
    frames::append(unknownFrame, 'D', std::string(16, '\0')); // the reader's done frame
    std::string shortCount;
    frames::append(shortCount, 'W', std::string(4, '\0'));
    const Case cases[] = {
        {"the rows written", writtenFrame(42), true},
        {"a failure", failedFrame(orvo::OrvoError("it broke")), true},
        {"nothing", "", false},
        {"two frames", writtenFrame(1) + writtenFrame(1), false},
        {"a frame cut short", writtenFrame(1).substr(0, 7), false},
        {"a reader's frame", unknownFrame, false},
        {"a count of the wrong size", shortCount, false},
    };
    for (const Case& c : cases) {
        WriterReportReader reader;
        bool refused = false;
        WriterReport report;
        try {
            // In pieces, as a pipe hands them over.
            for (char byte : c.bytes) {
                reader.feed(std::string_view(&byte, 1));
            }
            report = reader.finish();
        } catch (const ReportError&) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.shapely) << c.name;
    }
    WriterReportReader reader;
    reader.feed(writtenFrame(42));
    EXPECT_EQ(reader.finish().rowsWritten, 42u);
    WriterReportReader failed;
    failed.feed(failedFrame(orvo::OrvoError("it broke")));
    EXPECT_EQ(failed.finish().failure->sentence, "it broke");
}

} // namespace
} // namespace lumetra
