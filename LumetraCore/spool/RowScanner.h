#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/spool/RowSpool.h"
#include "LumetraCore/spool/SpoolRecord.h"
#include "OrvoKit/ByteBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

// Reads a spool's rows in order from any row on, for exports, statistics and a page of the grid.
// Where one read per row would spend half a long scan in the kernel, the scanner reads the spool
// in blocks of a MiB and cuts the records out of them by their offsets.
class RowScanner {
public:
    static constexpr std::size_t blockSize = 1 << 20;

    // columnLimit: only the row's first columnLimit cells are made (a statistic of the first
    // variables of a wide table need not decode the other 100,000).
    explicit RowScanner(const RowSpool& spool, std::int64_t firstRow = 0,
                        std::size_t columnLimit = SIZE_MAX);
    // The rows `order` lists, in its order (a view's rows: filtered, sorted), which must outlive
    // the scanner. Rows that ascend are cut out of blocks as a whole scan's are; a row before
    // the current block is read on its own.
    RowScanner(const RowSpool& spool, std::span<const std::int64_t> order,
               std::size_t columnLimit = SIZE_MAX);

    // The next row's cells (its first columnLimit), valid until the next call; nullptr after the
    // last row.
    // Throws "Cannot read the local row cache." or the record decoder's error.
    const std::vector<CellView>* next();

    // The index in the file of the row next() returns next (past the last: the row count, or
    // with an order its end's).
    std::int64_t nextIndex() const;
    // How many rows next() has returned, and the index in the file of the last of them.
    std::int64_t rowsRead() const { return read; }
    std::int64_t lastIndex() const { return last; }
    // Passes over the next row without decoding it.
    void skip();

private:
    // A wide row's first cells, read without the rest of the row; nullptr when the row must be
    // read whole.
    const std::vector<CellView>* nextFromPrefix(std::int64_t row);

    const std::vector<CellView>* decodeRow(std::int64_t row);
    bool hasOrder() const { return ordered; }

    const RowSpool& spool;
    std::span<const std::int64_t> order;
    bool ordered = false;
    bool ascending = true;
    std::int64_t index;
    std::int64_t read = 0;
    std::int64_t last = -1;
    std::string single; // a row read on its own, out of the blocks' order
    std::size_t columnLimit;
    // With a column limit, the bytes that almost always hold that many cells (about 25 a cell
    // in the spool, 64 allowed); 0 without one.
    std::size_t prefixBytes;
    std::string prefix;
    std::string scratch;
    std::vector<CellView> prefixCells;
    std::int64_t blockFirst = 0;
    std::int64_t blockEnd = 0;
    orvo::ByteBuffer block;
    SpoolRecordDecoder decoder;
};

} // namespace lumetra
