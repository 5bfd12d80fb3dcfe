/*
 * Turns appended cells into JSON records in a spool, in two steps on different threads. The
 * caller's thread packs tagged cells into currentBatch, and a batch that has reached batchSize
 * goes through the encoder's queue to encodeBatch(), which commits the records in row order and
 * shares a large batch among the team. Batches must hold whole rows, so that each can be encoded
 * without its neighbours. rowsWritten() and finish() wait for the encoder before they touch the
 * spool.
 */
#include "helper/SpoolWriter.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/spool/SpoolRecord.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace lumetra::helper {

namespace {

// A threshold, not a limit: a batch is handed over at the end of the row that reaches it, and the
// 4,096 bytes reserved on top give that row some room.
constexpr std::size_t batchSize = 256 * 1024;
// Enough batches in flight to ride out a slow write without holding much memory.
constexpr std::size_t queueCapacity = 4;

template <typename T> T readRaw(const char*& cursor) {
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

// The text abc becomes 12 bytes: the tag, an 8-byte length and the three letters, with no end
// mark. pastCell(), unfinishedRowCells() and encodeRows() read this layout and must change with
// it.
void appendSizedText(orvo::ByteBuffer& batch, char tag, std::string_view text) {
    char* out = batch.room(1 + sizeof(std::uint64_t) + text.size());
    *out = tag;
    const auto length = static_cast<std::uint64_t>(text.size());
    std::memcpy(out + 1, &length, sizeof length);
    if (!text.empty()) { // an empty text may come with no storage at all
        std::memcpy(out + 1 + sizeof length, text.data(), text.size());
    }
    batch.advance(1 + sizeof length + text.size());
}

// Where the cell at cursor ends.
const char* pastCell(const char* cursor) {
    const char tag = *cursor++;
    // The same letter as SpoolWriter::numberTag, which is private to the class. The cursor must be
    // at a cell's tag, since a row's end mark would be read as a text.
    if (tag == 'n') {
        return cursor + sizeof(double);
    }
    std::uint64_t length = 0;
    std::memcpy(&length, cursor, sizeof length);
    return cursor + sizeof length + length;
}

} // namespace

std::size_t encoderHelpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    // Four cores give 2 helpers and five or more give 3; a count of 0, for unknown, gives none.
    return cores <= 2 ? 0 : std::min<std::size_t>(3, cores - 2);
}

SpoolWriter::SpoolWriter(RowSpool& spool, std::size_t helpers)
    : spool(spool), team(helpers), encoded(team.size()),
      encoder(queueCapacity, [this](orvo::ByteBuffer& batch) { encodeBatch(batch); }) {
    currentBatch.reserve(batchSize + 4096);
}

SpoolWriter::~SpoolWriter() = default;

void SpoolWriter::keepCellCheckpoints(std::size_t cellsPerRow) {
    // The encoder's thread reads the stride without a lock, so it has to be set before the first
    // batch is handed over.
    if (cellsPerRow > 2 * helperProtocol::cellCheckpointStride) {
        checkpointStride = helperProtocol::cellCheckpointStride;
    }
}

void SpoolWriter::appendText(std::string_view text) {
    appendSizedText(currentBatch, textTag, text);
}

void SpoolWriter::appendMissing(std::string_view code) {
    appendSizedText(currentBatch, missingTag, code);
}

void SpoolWriter::endRow() {
    currentBatch.append(rowEnd);
    rowStart = currentBatch.size();
    if (currentBatch.size() >= batchSize) {
        submitBatch();
    }
}

void SpoolWriter::unfinishedRowCells(std::size_t count, std::vector<CellView>& cells) const {
    cells.resize(count);
    const char* cursor = currentBatch.data() + rowStart;
    for (CellView& cell : cells) {
        const char tag = *cursor++;
        if (tag == numberTag) {
            cell = CellView::ofNumber(readRaw<double>(cursor));
            continue;
        }
        const auto length = static_cast<std::size_t>(readRaw<std::uint64_t>(cursor));
        cell = CellView::ofText(tag == textTag ? Cell::Case::text : Cell::Case::missing,
                                std::string_view(cursor, length));
        cursor += length;
    }
}

void SpoolWriter::submitBatch() {
    currentBatch = encoder.handOver(std::move(currentBatch));
    currentBatch.clear();
    currentBatch.reserve(batchSize + 4096);
    rowStart = 0;
}

// Call it between rows: the whole batch is handed over, even the cells of a row begun and not
// ended. The offsets are a copy, which later rows do not change.
std::vector<std::uint64_t> SpoolWriter::rowsWritten() {
    if (!currentBatch.empty()) {
        submitBatch();
    }
    // With the encoder idle the spool is ours until the next batch is handed over.
    encoder.drain();
    spool.flush();
    const auto offsets = spool.offsets();
    return {offsets.begin(), offsets.end()};
}

void SpoolWriter::finish() {
    if (!currentBatch.empty()) {
        submitBatch();
    }
    // This must come before the flush, as the encoder may write to the spool until it returns.
    encoder.finish();
    spool.flush();
}

// Several threads may run this at once, each with its own out and checkpointsOut; of the writer's
// state it only reads the stride.
template <typename RecordEnded>
void SpoolWriter::encodeRows(const char* cursor, const char* end, orvo::ByteBuffer& out,
                             std::vector<std::uint64_t>& checkpointsOut,
                             RecordEnded&& recordEnded) const {
    SpoolRecordWriter record(out);
    std::size_t recordStart = out.size();
    std::size_t cell = 0;
    while (cursor < end) {
        const char tag = *cursor++;
        if (tag == rowEnd) {
            record.endRecord();
            recordEnded(out.size() - recordStart);
            recordStart = out.size(); // the spool's buffer may have been written out
            cell = 0;
            continue;
        }
        // With a stride of 100, a row of 250 cells gets checkpoints before cells 100 and 200,
        // counted from 0. They are offsets within the record, so they hold wherever the record
        // lands in the spool.
        if (checkpointStride != 0 && cell != 0 && cell % checkpointStride == 0) {
            checkpointsOut.push_back(out.size() - recordStart); // where the comma goes
        }
        ++cell;
        if (tag == numberTag) {
            record.number(readRaw<double>(cursor));
            continue;
        }
        auto length = static_cast<std::size_t>(readRaw<std::uint64_t>(cursor));
        std::string_view text(cursor, length);
        cursor += length;
        if (tag == textTag) {
            record.text(text);
        } else {
            record.missing(text);
        }
    }
}

void SpoolWriter::encodeBatch(const orvo::ByteBuffer& batch) {
    const char* const begin = batch.data();
    const char* const end = begin + batch.size();
    const std::size_t parts = batch.size() < 16384 ? 1 : team.size();
    if (parts == 1) {
        // Alone, straight into the spool: no copy of the records.
        encodeRows(begin, end, spool.writeBuffer(), checkpoints,
                   [this](std::size_t) { spool.commitRecord(); });
        return;
    }
    // Parts of whole rows, about as large as each other, one for each thread of the team.
    std::vector<const char*> cuts{begin};
    const char* cursor = begin;
    bool rowStarts = true; // cursor is where a row starts
    for (std::size_t part = 1; part < parts; ++part) {
        const char* const wanted = begin + batch.size() * part / parts;
        // Steps from tag to tag, since a text or a number may contain the byte of rowEnd. For
        // 300,000 bytes and 3 parts the cuts fall at the first row starts from 100,000 and 200,000
        // on. A very long row can leave a part empty, which then encodes to nothing.
        while (cursor < end && (cursor < wanted || !rowStarts)) {
            rowStarts = *cursor == rowEnd;
            cursor = rowStarts ? cursor + 1 : pastCell(cursor);
        }
        cuts.push_back(cursor);
    }
    cuts.push_back(end);
    team.run(parts, [&](std::size_t part) {
        EncodedRows& rows = encoded[part];
        rows.bytes.clear();
        rows.sizes.clear();
        rows.checkpoints.clear();
        encodeRows(
            cuts[part], cuts[part + 1], rows.bytes, rows.checkpoints,
            [&rows](std::size_t size) { rows.sizes.push_back(static_cast<std::uint32_t>(size)); });
    });
    // The records go into the spool in their order, a whole record at a time.
    for (std::size_t part = 0; part < parts; ++part) {
        const EncodedRows& rows = encoded[part];
        std::size_t offset = 0;
        for (std::size_t size : rows.sizes) {
            spool.writeBuffer().append(std::string_view(rows.bytes.data() + offset, size));
            spool.commitRecord();
            offset += size;
        }
        // Parts are taken in row order, so the checkpoints stay in step with the records.
        checkpoints.insert(checkpoints.end(), rows.checkpoints.begin(), rows.checkpoints.end());
    }
}

} // namespace lumetra::helper
