#include "LumetraCore/spool/RowScanner.h"

namespace lumetra {

RowScanner::RowScanner(const RowSpool& spool, std::int64_t firstRow, std::size_t columnLimit)
    : spool(spool), index(std::max<std::int64_t>(firstRow, 0)), columnLimit(columnLimit) {}

const std::vector<CellView>* RowScanner::next() {
    if (index >= spool.rowCount()) {
        return nullptr;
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
