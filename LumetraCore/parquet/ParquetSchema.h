#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::parquet {

// Parquet's physical types, by their number in the format.
enum class PhysicalType : std::uint8_t { int32 = 1, int64 = 2, float64 = 5, byteArray = 6 };

// What a column's values mean beyond their physical type.
enum class LogicalType : std::uint8_t {
    none,
    string,          // UTF-8 text (byteArray)
    date,            // days since 1970-01-01 (int32)
    timestampMicros, // microseconds since 1970-01-01 00:00, of a local clock (int64)
    timeMicros,      // microseconds since midnight, of a local clock (int64)
};

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// One column of a flat schema; every column may hold nulls.
struct ColumnSchema {
    std::string name;
    PhysicalType type = PhysicalType::float64;
    LogicalType logical = LogicalType::none;
    // Written in the column's chunk of the first row group (Parquet has no other place for a
    // column's own).
    KeyValues metadata = {};
};

// Encoding numbers of the format.
enum class Encoding : std::int32_t { plain = 0, rle = 3, rleDictionary = 8 };

// What one column chunk became in the file, for the footer.
struct ChunkWritten {
    std::int64_t dictionaryPageOffset = -1;
    std::int64_t dataPageOffset = 0;
    std::int64_t uncompressedSize = 0; // page headers included
    std::int64_t compressedSize = 0;
    std::int64_t valueCount = 0; // nulls included
    std::int64_t nullCount = 0;
    // The least and greatest value, as PLAIN encodes them (a text without its length); none
    // when every value is null, or a text is too long to be worth keeping there.
    std::optional<std::string> min;
    std::optional<std::string> max;
    std::vector<Encoding> encodings;
};

struct RowGroupWritten {
    std::vector<ChunkWritten> chunks;
    std::int64_t rowCount = 0;
    std::int64_t fileOffset = 0;
};

} // namespace lumetra::parquet
