#pragma once

#include "LumetraCore/spool/RowSpool.h"
#include "helper/BufferHandOff.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace lumetra::helper {

// Fills a RowSpool while a file is being parsed, with the JSON encoding and the writes done on a
// second thread: the parser only copies each value into a compact batch, so opening costs little
// more than the parse itself on a machine with two cores.
//
// The calling thread appends values and ends rows; full batches pass through a small bounded
// queue to the encoder, which turns each row into its JSON record and commits it to the spool.
// The spool belongs to the encoder until finish() returns.
class SpoolWriter {
public:
    explicit SpoolWriter(RowSpool& spool);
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

    void submitBatch();
    void encodeBatch(const orvo::ByteBuffer& batch);

    RowSpool& spool; // the encoder's until finish() returns
    // The encoder's: 0 for no checkpoints, else the stride; the cell of the row being encoded.
    std::size_t checkpointStride = 0;
    std::size_t cellInRow = 0;
    std::vector<std::uint64_t> checkpoints;
    orvo::ByteBuffer currentBatch;
    // Where in currentBatch the row not yet ended begins: rows are handed over whole.
    std::size_t rowStart = 0;
    BufferHandOff<orvo::ByteBuffer> encoder;
};

} // namespace lumetra::helper
