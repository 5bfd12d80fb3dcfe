#pragma once

#include "LumetraCore/ByteBuffer.h"
#include "OrvoKit/FileHandle.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

// The rows of one table, as JSON records one after another in an unlinked temporary file.
// Only the end offset of each record is kept in memory.
//
// Written by one thread while a table is being opened; afterwards read-only, and readRecord
// uses positioned reads only, so any number of threads may read at once.
class RowSpool {
public:
    static constexpr std::size_t writeThreshold = 65536;

    // Creates "Lumetra-XXXXXX" in directory (owner-only) and unlinks it at once.
    // Throws OrvoError "Cannot allocate local row storage." when that fails.
    explicit RowSpool(const std::filesystem::path& directory);
    // A spool made elsewhere (the reader process writes into the one the application made).
    explicit RowSpool(orvo::FileHandle adopted);

    // Takes the record ends another process wrote. Throws OrvoError unless they are strictly
    // increasing and end exactly at the end of the file.
    void adoptRecordEnds(std::vector<std::uint64_t> ends);

    // The record being assembled is appended here; commitRecord then counts it as a row.
    ByteBuffer& writeBuffer() { return buffer; }
    // The bytes appended since the last committed record end.
    std::size_t uncommittedBytes() const;

    // Ends the current record at the end of the write buffer, and writes the buffer out once
    // it holds writeThreshold bytes or more (so a record is never split between two writes).
    void commitRecord();
    // Writes out every committed byte; throws SystemError if the file refuses.
    void flush();

    std::int64_t rowCount() const { return static_cast<std::int64_t>(recordEnds.size()) - 1; }
    std::span<const std::uint64_t> offsets() const { return recordEnds; }
    int descriptor() const { return file.descriptor(); }

    // Reads record `index` into `record` with one positioned read, followed by `padding` zero
    // bytes that are not part of the record. Returns the record's length.
    // Throws OrvoError "Row is outside the table." or "Cannot read the local row cache.".
    std::size_t readRecord(std::int64_t index, std::string& record, std::size_t padding) const;

private:
    orvo::FileHandle file;
    std::vector<std::uint64_t> recordEnds{0};
    ByteBuffer buffer;
    std::uint64_t writtenBytes = 0;
};

} // namespace lumetra
