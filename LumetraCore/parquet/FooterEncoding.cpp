/*
 * Serializes Parquet's metadata, the header before each page and the footer that describes the
 * file, in Thrift's compact form. Both encoders fill a string through a ThriftCompactWriter, and
 * the helpers append to that same writer, so the order of calls is the order of bytes. The bare
 * numbers are the field ids of the Parquet format, written in ascending order within each struct.
 * Every struct begun must be ended, and a list must get as many elements as its header announced.
 */
#include "LumetraCore/parquet/FooterEncoding.h"

#include "LumetraCore/parquet/ThriftCompactWriter.h"

#include <cstdint>

namespace lumetra::parquet {

namespace {

using Type = ThriftCompactWriter::Type;

// Values of the format's PageType enumeration.
constexpr std::int32_t dataPage = 0;
constexpr std::int32_t dictionaryPage = 2;
// The repetition type given to each column. It makes 1 the highest definition level, which is why
// the levels fit in one bit.
constexpr std::int32_t optional = 1;
// Parquet's older "converted types", which readers that predate logical types understand.
constexpr std::int32_t convertedUtf8 = 0;
constexpr std::int32_t convertedDate = 6;

// An empty list would still be written, so the callers test for that first.
void keyValues(ThriftCompactWriter& thrift, std::int16_t field, const KeyValues& values) {
    thrift.beginListField(field, Type::structure, values.size());
    for (const auto& [key, value] : values) {
        thrift.beginStructElement();
        thrift.binaryField(1, key);
        thrift.binaryField(2, value);
        thrift.endStruct();
    }
}

// A local clock's time or timestamp in microseconds: not adjusted to UTC.
void localMicros(ThriftCompactWriter& thrift, std::int16_t field) {
    thrift.beginStructField(field);
    thrift.boolField(1, false); // isAdjustedToUTC
    thrift.beginStructField(2); // unit
    thrift.emptyStructField(2); // MICROS
    thrift.endStruct();
    thrift.endStruct();
}

// Describes one leaf column. Its meaning may be told twice, as the older converted type in field 6
// and as the logical type in field 10. A date has 6 in both places, once as an enumeration value
// and once as the member of the logical type's union.
void schemaElement(ThriftCompactWriter& thrift, const ColumnSchema& column) {
    thrift.beginStructElement();
    thrift.i32Field(1, static_cast<std::int32_t>(column.type));
    thrift.i32Field(3, optional);
    thrift.binaryField(4, column.name);
    // Only UTC-adjusted times and timestamps have a converted type: these have none.
    if (column.logical == LogicalType::string) {
        thrift.i32Field(6, convertedUtf8);
    } else if (column.logical == LogicalType::date) {
        thrift.i32Field(6, convertedDate);
    }
    switch (column.logical) {
    case LogicalType::string:
        thrift.beginStructField(10);
        thrift.emptyStructField(1);
        thrift.endStruct();
        break;
    case LogicalType::date:
        thrift.beginStructField(10);
        thrift.emptyStructField(6);
        thrift.endStruct();
        break;
    case LogicalType::timeMicros:
        thrift.beginStructField(10);
        localMicros(thrift, 7);
        thrift.endStruct();
        break;
    case LogicalType::timestampMicros:
        thrift.beginStructField(10);
        localMicros(thrift, 8);
        thrift.endStruct();
        break;
    // A plain number column has no logical type, and its physical type says it all.
    case LogicalType::none:
        break;
    }
    thrift.endStruct();
}

// Writes where a chunk lies and what it holds. The metadata struct is nested in the chunk's own
// struct, hence the two ends at the bottom.
void columnChunk(ThriftCompactWriter& thrift, const ColumnSchema& column, const ChunkWritten& chunk,
                 Compression compression, bool firstGroup) {
    thrift.beginStructElement();
    // The chunk begins with its dictionary page if it has one; a negative offset means it has
    // none.
    const std::int64_t first =
        chunk.dictionaryPageOffset >= 0 ? chunk.dictionaryPageOffset : chunk.dataPageOffset;
    thrift.i64Field(2, first);  // file_offset
    thrift.beginStructField(3); // meta_data
    thrift.i32Field(1, static_cast<std::int32_t>(column.type));
    thrift.beginListField(2, Type::i32, chunk.encodings.size());
    for (Encoding encoding : chunk.encodings) {
        thrift.i32Element(static_cast<std::int32_t>(encoding));
    }
    // The column's path in the schema has a single part, since no column is nested.
    thrift.beginListField(3, Type::binary, 1);
    thrift.binaryElement(column.name);
    thrift.i32Field(4, static_cast<std::int32_t>(compression));
    thrift.i64Field(5, chunk.valueCount);
    // Both sizes include the page headers, as ColumnChunkBuilder::page adds them up.
    thrift.i64Field(6, chunk.uncompressedSize);
    thrift.i64Field(7, chunk.compressedSize);
    // Once, in the first row group: a wide file's footer would otherwise repeat every label
    // in every group.
    if (firstGroup && !column.metadata.empty()) {
        keyValues(thrift, 8, column.metadata);
    }
    thrift.i64Field(9, chunk.dataPageOffset);
    if (chunk.dictionaryPageOffset >= 0) {
        thrift.i64Field(11, chunk.dictionaryPageOffset);
    }
    thrift.beginStructField(12); // statistics
    thrift.i64Field(3, chunk.nullCount);
    // The bounds go in together or not at all, while the null count above is always given.
    if (chunk.min && chunk.max) {
        thrift.binaryField(5, *chunk.max); // max_value
        thrift.binaryField(6, *chunk.min); // min_value
    }
    thrift.endStruct();
    thrift.endStruct(); // meta_data
    thrift.endStruct();
}

} // namespace

std::string encodePageHeader(const PageHeader& header) {
    std::string out;
    ThriftCompactWriter thrift(out);
    thrift.beginStructElement();
    // The page type must agree with the struct chosen below: field 7 for a dictionary page, field
    // 5 for a data page.
    thrift.i32Field(1, header.dictionary ? dictionaryPage : dataPage);
    thrift.i32Field(2, header.uncompressedSize);
    thrift.i32Field(3, header.compressedSize);
    if (header.dictionary) {
        thrift.beginStructField(7);
        thrift.i32Field(1, header.valueCount);
        // The encoding in the header argument is not used for a dictionary page, whose words are
        // always PLAIN.
        thrift.i32Field(2, static_cast<std::int32_t>(Encoding::plain));
        thrift.endStruct();
    } else {
        thrift.beginStructField(5);
        // Counts rows, nulls included, and not just the values stored.
        thrift.i32Field(1, header.valueCount);
        thrift.i32Field(2, static_cast<std::int32_t>(header.encoding));
        thrift.i32Field(3, static_cast<std::int32_t>(Encoding::rle)); // definition levels
        // No repetition levels are stored for columns that are not nested, but the format still
        // requires their encoding to be named.
        thrift.i32Field(4, static_cast<std::int32_t>(Encoding::rle)); // repetition levels
        thrift.endStruct();
    }
    thrift.endStruct();
    return out;
}

// Builds the whole footer in one pass: schema, row groups, the file's own metadata, then the
// column orders.
std::string encodeFooter(const FileFooter& footer) {
    std::string out;
    ThriftCompactWriter thrift(out);
    thrift.beginStructElement();
    thrift.i32Field(1, 1); // version
    // The schema is a flat list with the root first, so three columns make four elements.
    thrift.beginListField(2, Type::structure, footer.columns.size() + 1);
    thrift.beginStructElement(); // the root
    thrift.binaryField(4, "schema");
    // The child count marks the root as a group and tells readers how many of the following
    // elements belong to it.
    thrift.i32Field(5, static_cast<std::int32_t>(footer.columns.size()));
    thrift.endStruct();
    for (const ColumnSchema& column : footer.columns) {
        schemaElement(thrift, column);
    }
    thrift.i64Field(3, footer.rowCount);
    thrift.beginListField(4, Type::structure, footer.rowGroups.size());
    for (std::size_t index = 0; index < footer.rowGroups.size(); ++index) {
        const RowGroupWritten& group = footer.rowGroups[index];
        thrift.beginStructElement();
        thrift.beginListField(1, Type::structure, group.chunks.size());
        std::int64_t uncompressed = 0;
        std::int64_t compressed = 0;
        // Chunks are paired with columns by position, so a group must hold its chunks in schema
        // order and no more of them than there are columns.
        for (std::size_t i = 0; i < group.chunks.size(); ++i) {
            columnChunk(thrift, footer.columns[i], group.chunks[i], footer.compression, index == 0);
            uncompressed += group.chunks[i].uncompressedSize;
            compressed += group.chunks[i].compressedSize;
        }
        thrift.i64Field(2, uncompressed);
        thrift.i64Field(3, group.rowCount);
        thrift.i64Field(5, group.fileOffset);
        thrift.i64Field(6, compressed);
        // The ordinal is a 16-bit field. Groups up to index 32767 get one, and later ones go
        // without, which the format permits.
        if (index <= INT16_MAX) {
            thrift.i16Field(7, static_cast<std::int16_t>(index)); // ordinal
        }
        thrift.endStruct();
    }
    if (!footer.metadata.empty()) {
        keyValues(thrift, 5, footer.metadata);
    }
    thrift.binaryField(6, footer.createdBy);
    // Each column ordered by its type's own order, so that readers trust the statistics.
    thrift.beginListField(7, Type::structure, footer.columns.size());
    for (std::size_t i = 0; i < footer.columns.size(); ++i) {
        thrift.beginStructElement();
        // Member 1 of the union stands for the order defined by the type. The list has one entry
        // for each column and none for the root.
        thrift.emptyStructField(1);
        thrift.endStruct();
    }
    thrift.endStruct();
    return out;
}

} // namespace lumetra::parquet
