#include "LumetraCore/spool/RowScanner.h"

#include <algorithm>

namespace lumetra {

RowScanner::RowScanner(const RowSpool& spool, std::int64_t firstRow, std::size_t columnLimit)
    : spool(spool), index(std::max<std::int64_t>(firstRow, 0)), columnLimit(columnLimit),
      prefixBytes(columnLimit < (SIZE_MAX >> 8) ? columnLimit * 64 + 64 : 0) {}

RowScanner::RowScanner(const RowSpool& spool, std::span<const std::int64_t> order,
                       std::size_t columnLimit)
    : RowScanner(spool, 0, columnLimit) {
    this->order = order;
    ordered = true;
    ascending = std::is_sorted(order.begin(), order.end());
}

std::int64_t RowScanner::nextIndex() const {
    if (!hasOrder()) {
        return index;
    }
    return index < std::ssize(order) ? order[static_cast<std::size_t>(index)] : spool.rowCount();
}

void RowScanner::skip() {
    if (index < (hasOrder() ? std::ssize(order) : spool.rowCount())) {
        ++index;
    }
}

const std::vector<CellView>* RowScanner::nextFromPrefix(std::int64_t row) {
    std::string_view part = spool.readRecordStart(row, prefixBytes, prefix);
    // A prefix cut inside one of the wanted cells fails the decoding cleanly (every cell ends
    // in "}}"): the row is then read whole.
    if (!decodeSpoolRecord(part, prefixCells, scratch, 0, columnLimit) ||
        prefixCells.size() != columnLimit) {
        part = spool.readRecord(row, prefix);
        if (!decodeSpoolRecord(part, prefixCells, scratch, 0, columnLimit)) {
            return nullptr;
        }
    }
    return &prefixCells;
}

const std::vector<CellView>* RowScanner::next() {
    std::int64_t row = index;
    if (hasOrder()) {
        if (index >= std::ssize(order)) {
            return nullptr;
        }
        row = order[static_cast<std::size_t>(index)];
    } else if (index >= spool.rowCount()) {
        return nullptr;
    }
    const std::vector<CellView>* cells = decodeRow(row);
    spool.checkCellCount(cells->size(), 0, columnLimit);
    ++index;
    ++read;
    last = row;
    return cells;
}

const std::vector<CellView>* RowScanner::decodeRow(std::int64_t row) {
    // Statistics of a wide table's first variables: a row of 100,000 cells is a megabyte, of
    // which a few hundred bytes are wanted. Reading blocks of whole rows would move all of it.
    const bool inBlock = row >= blockFirst && row < blockEnd;
    if (!inBlock && prefixBytes != 0 && spool.recordSize(row) > 4 * prefixBytes) {
        if (const auto* cells = nextFromPrefix(row)) {
            return cells;
        }
    }
    std::string_view record;
    if (inBlock || (ascending && row >= blockEnd)) {
        if (!inBlock) {
            blockFirst = row;
            blockEnd = spool.readBlock(row, blockSize, block);
        }
        auto offsets = spool.offsets();
        const auto at = [&](std::int64_t i) {
            return offsets[static_cast<std::size_t>(i)];
        };
        record = std::string_view(block.data() + (at(row) - at(blockFirst)),
                                  static_cast<std::size_t>(at(row + 1) - at(row)));
    } else {
        // A sorted view's rows jump about: one read of this row costs less than a block read
        // from here of which it would use one row.
        record = spool.readRecord(row, single);
    }
    return columnLimit == SIZE_MAX ? &decoder.decode(record)
                                   : &decoder.decodeFirst(record, columnLimit);
}

} // namespace lumetra
