#pragma once

#include "OrvoKit/ByteBuffer.h"
#include "OrvoKit/FileHandle.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The rows of one table, as records (SpoolRecord) one after another in an unlinked temporary
// file. Only the end offset of each record is kept in memory. This is the only code that reads
// the spool file.
//
// Written by one thread while a table is being opened; afterwards read-only, and the reads are
// positioned reads only, so any number of threads may read at once.
class RowSpool {
public:
    static constexpr std::size_t writeThreshold = 65536;
    // Zero bytes that follow every record or block handed out, so decoders may read a little past
    // a record's end (simdjson needs 64).
    static constexpr std::size_t readPadding = 64;

    // Creates "Lumetra-XXXXXX" in directory (owner-only) and unlinks it at once. Throws
    // SystemError naming the folder when that fails.
    explicit RowSpool(const std::filesystem::path& directory);
    // A spool made elsewhere (the helper writes into the one the application made).
    explicit RowSpool(orvo::FileHandle adopted);

    RowSpool(RowSpool&&) noexcept = default;
    RowSpool& operator=(RowSpool&&) noexcept = default;

    // Takes the record ends another process wrote. Throws OrvoError unless they are strictly
    // increasing and end exactly at the end of the file.
    void adoptRecordEnds(std::vector<std::uint64_t> ends);
    // The same for the first records of a spool another process is still writing: they must
    // lie within what the file holds so far.
    void adoptFirstRecordEnds(std::vector<std::uint64_t> ends);
    // Takes where every stride-th cell of each record starts (the offset of the comma before
    // it), perRecord of them a record, record after record. Throws OrvoError unless they lie
    // inside their records, in order.
    void adoptCellCheckpoints(std::size_t stride, std::size_t perRecord,
                              std::vector<std::uint64_t> offsets);

    // How many cells each record holds, which every decoding of a record checks: set by the table
    // the spool belongs to, from its dictionary; 0 while unknown.
    void expectCells(std::size_t count) { cellsPerRecord = count; }
    std::size_t expectedCells() const { return cellsPerRecord; }
    // Throws OrvoError "The row storage does not match its index." unless `decoded` is as many
    // cells as a record holds from cell `first` on, at most `count` of them.
    void checkCellCount(std::size_t decoded, std::size_t first = 0,
                        std::size_t count = SIZE_MAX) const;

    // The record being assembled is appended here; commitRecord then counts it as a row.
    orvo::ByteBuffer& writeBuffer() { return buffer; }

    // Ends the current record at the end of the write buffer, and writes the buffer out once
    // it holds writeThreshold bytes or more (so a record is never split between two writes).
    void commitRecord();
    // Writes out every committed byte; throws SystemError if the file refuses.
    void flush();

    std::int64_t rowCount() const { return static_cast<std::int64_t>(recordEnds.size()) - 1; }
    // The offset each record starts at, and the end of the last one: rowCount() + 1 values.
    std::span<const std::uint64_t> offsets() const { return recordEnds; }
    int descriptor() const { return file.descriptor(); }

    // Reads record `index` into `record` with one positioned read, followed by readPadding zero
    // bytes. Returns the record without the padding.
    // Throws OrvoError "Row is outside the table." or "Cannot read the local row cache.".
    std::string_view readRecord(std::int64_t index, std::string& record) const;
    // The same for at most maxBytes of the record's start: a wide row's first cells without the
    // megabytes after them. The record is whole when the result is recordSize(index) long.
    std::string_view readRecordStart(std::int64_t index, std::size_t maxBytes,
                                     std::string& record) const;
    std::size_t recordSize(std::int64_t index) const;

    // Part of record `index` from its checkpoint nearest before cell `cell`, for a wide row's far
    // cells: room for the cells from the checkpoint to cell + count - 1 at bytesPerCell each,
    // opening with '[' in place of the comma, so that it reads as a record whose cells begin at
    // firstCell. Nothing when the record has no checkpoint before that cell.
    struct RecordPart {
        std::size_t firstCell;
        std::string_view bytes;
        bool reachesEnd; // the part runs to the record's end
    };
    std::optional<RecordPart> readRecordFrom(std::int64_t index, std::size_t cell,
                                             std::size_t count, std::size_t bytesPerCell,
                                             std::string& record) const;

    // Reads the records from `first` on, as many as fit in maxBytes (at least one), into block,
    // followed by readPadding zero bytes; returns the index after the last record read.
    std::int64_t readBlock(std::int64_t first, std::size_t maxBytes, orvo::ByteBuffer& block) const;

private:
    void adoptEnds(std::vector<std::uint64_t> ends, bool wholeFile);

    orvo::FileHandle file;
    std::vector<std::uint64_t> recordEnds{0};
    std::size_t cellsPerRecord = 0;
    std::size_t checkpointStride = 0;
    std::size_t checkpointsPerRecord = 0;
    std::vector<std::uint64_t> checkpoints;
    orvo::ByteBuffer buffer;
    std::uint64_t writtenBytes = 0;
};

} // namespace lumetra
