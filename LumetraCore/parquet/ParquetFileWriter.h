#pragma once

#include "LumetraCore/parquet/ColumnChunkBuilder.h"
#include "LumetraCore/parquet/PageCompression.h"
#include "LumetraCore/parquet/ParquetSchema.h"

#include <array>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace lumetra::parquet {

// Writes a Parquet file as its rows come: they gather in a row group, which is written as
// soon as it holds rowsPerGroup rows or heldBytesPerGroup bytes of values, so memory stays
// bounded whatever the row count (two groups at most: one gathering while a thread of its own
// encodes, compresses and writes the one before). Each column chunk keeps its statistics
// (least and greatest value, nulls), by which engines skip the groups that cannot match. The
// sink is called from that thread only, until finish() returns.
class ParquetFileWriter {
public:
    struct Limits {
        std::int64_t rowsPerGroup = 131072;
        std::size_t heldBytesPerGroup = 64 << 20;
    };

    ParquetFileWriter(ByteSink sink, std::vector<ColumnSchema> columns, Compression compression,
                      Limits limits);
    ParquetFileWriter(ByteSink sink, std::vector<ColumnSchema> columns, Compression compression)
        : ParquetFileWriter(std::move(sink), std::move(columns), compression, Limits{}) {}

    // The column's chunk of the current row group, to add the row's value to.
    ColumnChunkBuilder& column(std::size_t index) { return buffers[filling][index]; }
    // Every column has its value of the row.
    void endRow();
    // Writes what is left and the footer, with the file's key-value metadata. Rethrows what
    // went wrong in writing a row group (a full disk).
    void finish(const KeyValues& metadata, const std::string& createdBy);

private:
    void writeRowGroup();
    void write(std::vector<ColumnChunkBuilder>& builders, std::int64_t rowCount);
    void emit(std::string_view bytes);

    ByteSink sink;
    std::vector<ColumnSchema> schema;
    std::array<std::vector<ColumnChunkBuilder>, 2> buffers;
    int filling = 0;
    PageCompressor compressor;
    Limits limits;
    std::vector<RowGroupWritten> groups;
    std::int64_t rowsInGroup = 0;
    // Rows a group holds: the limit, or fewer for rows so wide that it would pass the bytes'.
    std::int64_t rowsPerGroup = 0;
    std::int64_t rows = 0;
    std::int64_t offset = 0;
    // The row group being written; last, so that it is waited for before anything it uses goes.
    std::future<void> writing;
};

} // namespace lumetra::parquet
