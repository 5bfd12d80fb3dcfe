#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/CellView.h"
#include "OrvoKit/ByteBuffer.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One row in the spool: the JSON array of its cells' forms, in exactly this layout
//   [{"number":{"_0":2.5}},{"text":{"_0":"A"}},{"missing":{"_0":"."}}]
// This unit is the only code that writes or reads that layout.

// Appends records to a buffer, one cell at a time.
// Inline: the reader's encoder calls these for every cell of every row, and it is what bounds
// opening a compressed file.
class SpoolRecordWriter {
public:
    explicit SpoolRecordWriter(orvo::ByteBuffer& out) : out(out) {}

    void number(double value) {
        separate();
        appendNumberCellJson(out, value);
    }
    void text(std::string_view value) {
        separate();
        appendTextCellJson(out, value);
    }
    void missing(std::string_view code) {
        separate();
        appendMissingCellJson(out, code);
    }
    // Closes the record; the next cell starts a new one.
    void endRecord() {
        out.append(started ? std::string_view("]") : std::string_view("[]"));
        started = false;
    }

private:
    void separate() {
        out.append(started ? ',' : '[');
        started = true;
    }

    orvo::ByteBuffer& out;
    bool started = false;
};

// The record of one row of cells.
std::string spoolRecord(std::span<const Cell> cells);

// Decodes records, reusing its buffers from one record to the next; one decoder per thread.
class SpoolRecordDecoder {
public:
    // The cells of a record. The views point into the record or into the decoder, and are valid
    // until the next call. Throws JsonDecodingError for a record that is not a row of cells.
    const std::vector<CellView>& decode(std::string_view record);
    // Only the first `count` cells (fewer at the record's end); the rest is not read.
    const std::vector<CellView>& decodeFirst(std::string_view record, std::size_t count);
    // The same as owned cells.
    std::vector<Cell> decodeCells(std::string_view record);
    // Only the owned cells of columns first … first + count - 1 (fewer at the record's end): the
    // cells before them are passed over and those after are not read at all, so that a screenful
    // of a 100,000-column row costs what is on screen and what precedes it.
    std::vector<Cell> decodeCells(std::string_view record, std::size_t first, std::size_t count);

private:
    std::vector<CellView> cells;
    std::string scratch;
    std::vector<Cell> fallbackCells;
};

// The fast path of SpoolRecordDecoder, several times faster than a general JSON walk. The views
// point into the record, or into scratch for texts that had escapes (scratch is reserved up front
// and must outlive the views). Returns false, with cells in no particular state, for a record in
// any other layout.
bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells, std::string& scratch);
// The same for the cells first … first + count - 1 only; a record is not checked past them.
bool decodeSpoolRecord(std::string_view record, std::vector<CellView>& cells, std::string& scratch,
                       std::size_t first, std::size_t count);

} // namespace lumetra
