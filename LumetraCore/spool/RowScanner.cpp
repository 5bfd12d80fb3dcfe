#include "LumetraCore/spool/RowScanner.h"

namespace lumetra {

RowScanner::RowScanner(const RowSpool& spool, std::int64_t firstRow, std::size_t columnLimit)
    : spool(spool), index(std::max<std::int64_t>(firstRow, 0)), columnLimit(columnLimit),
      prefixBytes(columnLimit < (SIZE_MAX >> 8) ? columnLimit * 64 + 64 : 0) {}

const std::vector<CellView>* RowScanner::nextFromPrefix() {
    std::string_view part = spool.readRecordStart(index, prefixBytes, prefix);
    // A prefix cut inside one of the wanted cells fails the decoding cleanly (every cell ends
    // in "}}"): the row is then read whole.
    if (!decodeSpoolRecord(part, prefixCells, scratch, 0, columnLimit) ||
        prefixCells.size() != columnLimit) {
        part = spool.readRecord(index, prefix);
        if (!decodeSpoolRecord(part, prefixCells, scratch, 0, columnLimit)) {
            return nullptr;
        }
    }
    ++index;
    return &prefixCells;
}

const std::vector<CellView>* RowScanner::next() {
    if (index >= spool.rowCount()) {
        return nullptr;
    }
    // Statistics of a wide table's first variables: a row of 100,000 cells is a megabyte, of
    // which a few hundred bytes are wanted. Reading blocks of whole rows would move all of it.
    if (index >= blockEnd && prefixBytes != 0 && spool.recordSize(index) > 4 * prefixBytes) {
        if (const auto* cells = nextFromPrefix()) {
            return cells;
        }
    }
    if (index >= blockEnd) {
        blockFirst = index;
        blockEnd = spool.readBlock(index, blockSize, block);
    }
    auto offsets = spool.offsets();
    const auto at = [&](std::int64_t row) {
        return offsets[static_cast<std::size_t>(row)];
    };
    const std::string_view record(block.data() + (at(index) - at(blockFirst)),
                                  static_cast<std::size_t>(at(index + 1) - at(index)));
    ++index;
    return columnLimit == SIZE_MAX ? &decoder.decode(record)
                                   : &decoder.decodeFirst(record, columnLimit);
}

} // namespace lumetra
