/*
 * Gathers rows into one of two sets of column builders while a background task writes the other
 * set to the sink. Ending a row may trigger the swap, which first waits for the previous group's
 * task, so at most one task runs at a time and the byte offset, the compressor and the list of
 * written groups need no lock. Finishing writes the last partial group, waits for it, and only
 * then puts the footer after the data.
 */
#include "LumetraCore/parquet/ParquetFileWriter.h"

#include "LumetraCore/parquet/FooterEncoding.h"

#include <algorithm>
#include <cstring>

namespace lumetra::parquet {

namespace {

constexpr std::string_view magic = "PAR1";

} // namespace

ParquetFileWriter::ParquetFileWriter(ByteSink sink, std::vector<ColumnSchema> columns,
                                     Compression compression, Limits limits)
    : sink(std::move(sink)), schema(std::move(columns)), compressor(compression), limits(limits) {
    // A number takes 8 bytes and its definition level one; a text is guessed at 16, and its
    // bytes are counted as they come.
    std::size_t rowBytes = 1;
    for (const ColumnSchema& column : schema) {
        rowBytes += column.type == PhysicalType::byteArray ? 17 : 9;
    }
    // With the default 64 MiB and 100 number columns a row is guessed at 901 bytes, so a group
    // closes at 74482 rows. The lower bound of 1 still gives a group one row when a single row is
    // guessed to pass the whole budget.
    rowsPerGroup = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(limits.heldBytesPerGroup / rowBytes), 1, limits.rowsPerGroup);
    for (std::vector<ColumnChunkBuilder>& builders : buffers) {
        builders.reserve(schema.size());
    }
    for (const ColumnSchema& column : schema) {
        // Both turns of a column know when it gave its dictionary up.
        const auto givenUp = std::make_shared<bool>(false);
        for (std::vector<ColumnChunkBuilder>& builders : buffers) {
            builders.emplace_back(column, givenUp);
        }
    }
    emit(magic);
}

void ParquetFileWriter::emit(std::string_view bytes) {
    sink(bytes);
    offset += static_cast<std::int64_t>(bytes.size());
}

void ParquetFileWriter::endRow() {
    ++rows;
    if (++rowsInGroup >= rowsPerGroup) {
        writeRowGroup();
        return;
    }
    // Checked now and then: the sum over the columns costs as much as a row's values.
    if ((rowsInGroup & 63) == 0) {
        std::size_t held = 0;
        for (const ColumnChunkBuilder& builder : buffers[filling]) {
            held += builder.heldBytes();
        }
        if (held >= limits.heldBytesPerGroup) {
            writeRowGroup();
        }
    }
}

void ParquetFileWriter::writeRowGroup() {
    if (rowsInGroup == 0) {
        return;
    }
    if (writing.valid()) {
        writing.get(); // the group before is out, or its failure is told here
    }
    writing = std::async(std::launch::async, &ParquetFileWriter::write, this,
                         std::ref(buffers[filling]), rowsInGroup);
    // The set turned to is empty: it was never filled, or its task was waited for above and left
    // each builder with a fresh chunk.
    filling ^= 1;
    rowsInGroup = 0;
}

void ParquetFileWriter::write(std::vector<ColumnChunkBuilder>& builders, std::int64_t rowCount) {
    RowGroupWritten group;
    group.rowCount = rowCount;
    group.fileOffset = offset;
    const ByteSink counted = [this](std::string_view bytes) {
        emit(bytes);
    };
    for (ColumnChunkBuilder& builder : builders) {
        // emit moves offset as the pages go out, so each builder is handed the position where its
        // own chunk begins.
        group.chunks.push_back(builder.write(counted, offset, compressor));
    }
    groups.push_back(std::move(group));
}

void ParquetFileWriter::finish(const KeyValues& metadata, const std::string& createdBy) {
    writeRowGroup();
    if (writing.valid()) {
        writing.get();
    }
    const std::string footer = encodeFooter({.columns = schema,
                                             .rowGroups = groups,
                                             .rowCount = rows,
                                             .metadata = metadata,
                                             .createdBy = createdBy,
                                             .compression = compressor.compression()});
    emit(footer);
    // A reader starts from the end: the last 8 bytes are this length and the magic, and the length
    // tells how far back the footer begins.
    char length[4];
    const auto size = static_cast<std::uint32_t>(footer.size());
    std::memcpy(length, &size, sizeof length);
    emit(std::string_view(length, sizeof length));
    emit(magic);
}

} // namespace lumetra::parquet
