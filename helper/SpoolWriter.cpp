#include "helper/SpoolWriter.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/spool/SpoolRecord.h"

#include <cstring>

namespace lumetra::helper {

namespace {

constexpr std::size_t batchSize = 256 * 1024;
// Enough batches in flight to ride out a slow write without holding much memory.
constexpr std::size_t queueCapacity = 4;

template <typename T> T readRaw(const char*& cursor) {
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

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

} // namespace

SpoolWriter::SpoolWriter(RowSpool& spool)
    : spool(spool),
      encoder(queueCapacity, [this](orvo::ByteBuffer& batch) { encodeBatch(batch); }) {
    currentBatch.reserve(batchSize + 4096);
}

SpoolWriter::~SpoolWriter() = default;

void SpoolWriter::keepCellCheckpoints(std::size_t cellsPerRow) {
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

void SpoolWriter::submitBatch() {
    currentBatch = encoder.handOver(std::move(currentBatch));
    currentBatch.clear();
    currentBatch.reserve(batchSize + 4096);
    rowStart = 0;
}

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
    encoder.finish();
    spool.flush();
}

void SpoolWriter::encodeBatch(const orvo::ByteBuffer& batch) {
    orvo::ByteBuffer& out = spool.writeBuffer();
    SpoolRecordWriter record(out);
    // A batch holds whole rows, and the buffer is only written out between records.
    std::size_t recordStart = out.size();
    const char* cursor = batch.data();
    const char* const end = batch.data() + batch.size();
    while (cursor < end) {
        const char tag = *cursor++;
        if (tag == rowEnd) {
            record.endRecord();
            spool.commitRecord();
            recordStart = out.size();
            cellInRow = 0;
            continue;
        }
        if (checkpointStride != 0 && cellInRow != 0 && cellInRow % checkpointStride == 0) {
            checkpoints.push_back(out.size() - recordStart); // where the comma before it goes
        }
        ++cellInRow;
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

} // namespace lumetra::helper
