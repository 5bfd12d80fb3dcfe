#pragma once

#include "LumetraCore/ByteBuffer.h"
#include "LumetraCore/CellJson.h"
#include "LumetraCore/CellView.h"
#include "LumetraCore/DataTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

// Reads a table's rows in order, for exports and statistics. Where row(i) makes one system call
// per row (which would spend half a scan in the kernel), the scanner reads the spool in blocks of
// a few MiB and cuts the records out of them by their offsets.
class RowScanner {
public:
    static constexpr std::size_t blockSize = 4 << 20;

    explicit RowScanner(const DataTable& table);

    // The next row's cells, valid until the next call; nullptr after the last row.
    // Throws like row(): "Cannot read the local row cache." or the JSON decoder's error.
    const std::vector<CellView>* next();

    // The index of the row next() returns next.
    std::int64_t nextIndex() const { return index; }

private:
    void loadBlock();

    const DataTable& table;
    std::int64_t index = 0;
    std::int64_t blockFirst = 0;
    std::int64_t blockEnd = 0;
    ByteBuffer block;
    std::vector<CellView> cells;
    std::string scratch;
    std::vector<Cell> fallbackCells;
    RowDecoder fallback;
};

} // namespace lumetra
