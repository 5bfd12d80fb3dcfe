#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/spool/RowSpool.h"
#include "helper/BufferHandOff.h"
#include "helper/EncoderTeam.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace lumetra::helper {

// Fills a RowSpool while a file is being parsed, with the JSON encoding and the writes done on a
// second thread (and parts of each batch on a few more where there are cores to spare): the
// parser only copies each value into a compact batch, so opening costs little more than the parse
// itself on a machine with two cores.
//
// The calling thread appends values and ends rows; full batches pass through a small bounded
// queue to the encoder, which turns each row into its JSON record and commits it to the spool.
// The spool belongs to the encoder until finish() returns.
// The threads worth encoding beside the encoder's own: none on two cores, where the parse takes
// the other, up to three where there are cores to spare.
std::size_t encoderHelpers();

class SpoolWriter {
public:
    // helpers: the threads that encode parts of each batch beside the encoder's own
    // (encoderHelpers() for the machine's cores).
    explicit SpoolWriter(RowSpool& spool, std::size_t helpers = encoderHelpers());
    // Joins the encoder; rows not yet finished are dropped (the table is discarded).
    ~SpoolWriter();
    SpoolWriter(const SpoolWriter&) = delete;
    SpoolWriter& operator=(const SpoolWriter&) = delete;

    // Inline: the parser calls it for every number of the file.
    void appendNumber(double value) {
        char* out = currentBatch.room(1 + sizeof value);
        *out = numberTag;
        std::memcpy(out + 1, &value, sizeof value);
        currentBatch.advance(1 + sizeof value);
    }
    // Rows of more than twice helperProtocol::cellCheckpointStride cells keep checkpoints (see
    // cellCheckpoints); call before the first row is ended.
    void keepCellCheckpoints(std::size_t cellsPerRow);

    void appendText(std::string_view text);
    void appendMissing(std::string_view code);
    void endRow();
    // Forgets the cells of a row that was begun and not ended (a file that ends inside a row),
    // so that finish() keeps only whole rows.
    void dropUnfinishedRow() { currentBatch.resize(rowStart); }
    // The first `count` cells of the row not yet ended (it holds at least that many), for a test
    // of the row before it is kept: views into the batch, valid until the next append.
    void unfinishedRowCells(std::size_t count, std::vector<CellView>& cells) const;

    // True once the encoder has failed; the parse should stop, finish() then throws the cause.
    bool hasFailed() const { return encoder.failed(); }

    // Waits until every row ended so far is in the spool's file, and gives their offsets (as
    // RowSpool::offsets does): a table of the first rows can be read while the rest is parsed.
    std::vector<std::uint64_t> rowsWritten();

    // After finish: where every stride-th cell of each row starts in its record, as the report
    // carries them; empty for narrow rows.
    std::vector<std::uint64_t> takeCellCheckpoints() { return std::move(checkpoints); }

    // Hands over the last rows, waits for the encoder, writes out the spool's buffer, and throws
    // the encoder's error if it had one.
    void finish();

private:
    // A batch holds per cell one tag byte, then its payload (a double, or a length and bytes);
    // a row ends with rowEnd.
    static constexpr char numberTag = 'n';
    static constexpr char textTag = 't';
    static constexpr char missingTag = 'm';
    static constexpr char rowEnd = ';';

    // A batch's rows as records, encoded apart from the spool: a part of a batch, one thread's.
    struct EncodedRows {
        orvo::ByteBuffer bytes;
        std::vector<std::size_t> sizes;
        std::vector<std::uint64_t> checkpoints; // as cellCheckpoints, record by record
    };

    void submitBatch();
    void encodeBatch(const orvo::ByteBuffer& batch);
    // Encodes the rows from cursor to end into out, telling recordEnded each record's length
    // once it is whole; the wide rows' checkpoints go to checkpointsOut.
    template <typename RecordEnded>
    void encodeRows(const char* cursor, const char* end, orvo::ByteBuffer& out,
                    std::vector<std::uint64_t>& checkpointsOut, RecordEnded&& recordEnded) const;

    RowSpool& spool; // the encoder's until finish() returns
    // 0 for no checkpoints, else the stride.
    std::size_t checkpointStride = 0;
    std::vector<std::uint64_t> checkpoints;
    orvo::ByteBuffer currentBatch;
    // Where in currentBatch the row not yet ended begins: rows are handed over whole.
    std::size_t rowStart = 0;
    // The encoder's: the threads that encode parts of a batch beside it, and their output.
    EncoderTeam team;
    std::vector<EncodedRows> encoded;
    BufferHandOff<orvo::ByteBuffer> encoder; // last: its thread uses everything above
};

} // namespace lumetra::helper
