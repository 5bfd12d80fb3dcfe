/*
 * Walks a table's rows in order, loading a block of whole records at a time and decoding one
 * record per call. next() tries the fast spool decoder first and falls back to the general JSON
 * decoder when that declines. The cells, block and scratch text are reused, which is why a result
 * lasts only until the next call.
 */
#include "LumetraCore/RowScanner.h"

#include "LumetraCore/SpoolRecordDecoder.h"
#include "OrvoKit/OrvoError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumetra {

RowScanner::RowScanner(const DataTable& table) : table(table) {}

const std::vector<CellView>* RowScanner::next() {
    if (index >= table.rowCount()) {
        return nullptr;
    }
    if (index >= blockEnd) {
        loadBlock();
    }
    auto offsets = table.offsets();
    // Offsets count from the start of the spool, so the block's own start is taken off: if the
    // block begins at 1000 and the row spans 1080 to 1120, start is 80 and length 40.
    const std::size_t start = offsets[static_cast<std::size_t>(index)] - offsets[static_cast<std::size_t>(blockFirst)];
    const std::size_t length = offsets[static_cast<std::size_t>(index) + 1] - offsets[static_cast<std::size_t>(index)];
    std::string_view record(block.data() + start, length);
    ++index;
    if (decodeSpoolRecord(record, cells, scratch)) {
        return &cells;
    }
    // The block is followed by RowDecoder::padding readable bytes, as the general decoder needs.
    fallbackCells = fallback.decodePadded(record);
    // Drops whatever the fast decoder left behind. The new views point into fallbackCells, a
    // member, so they outlive this call.
    cells.clear();
    for (const Cell& cell : fallbackCells) {
        cells.push_back(CellView::of(cell));
    }
    return &cells;
}

void RowScanner::loadBlock() {
    auto offsets = table.offsets();
    const std::int64_t rows = table.rowCount();
    blockFirst = index;
    // One row is taken whatever its size, so a record larger than blockSize still loads and the
    // scan moves on.
    blockEnd = index + 1;
    const std::uint64_t start = offsets[static_cast<std::size_t>(blockFirst)];
    while (blockEnd < rows && offsets[static_cast<std::size_t>(blockEnd) + 1] - start <= blockSize) {
        ++blockEnd;
    }
    const auto length = static_cast<std::size_t>(offsets[static_cast<std::size_t>(blockEnd)] - start);
    block.clear();
    char* into = block.room(length + RowDecoder::padding);
    std::memset(into + length, 0, RowDecoder::padding);
    std::size_t filled = 0;
    while (filled < length) {
        // A positioned read leaves the descriptor's file offset alone, so several scanners can
        // share one table.
        ssize_t count = ::pread(table.spoolDescriptor(), into + filled, length - filled,
                                static_cast<off_t>(start + filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ends before the offsets say it should, which is an error here and
        // would otherwise loop forever.
        if (count <= 0) {
            throw orvo::OrvoError("Cannot read the local row cache.");
        }
        filled += static_cast<std::size_t>(count);
    }
    block.advance(length);
}

} // namespace lumetra
