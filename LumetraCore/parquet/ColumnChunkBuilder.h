#pragma once

#include "LumetraCore/parquet/PageCompression.h"
#include "LumetraCore/parquet/ParquetSchema.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumetra::parquet {

// Where a file's bytes go, in order.
using ByteSink = std::function<void(std::string_view)>;

// One row group's values of one column, held until the group is written: numbers in their
// PLAIN form, texts numbered in a dictionary, and whether each row has a value at all.
class ColumnChunkBuilder {
public:
    // givenUp: shared by the builders of one column (a file's row groups are built in turns by
    // two), set once a chunk gives its dictionary up, so that the later chunks of the column
    // write their texts PLAIN from the first instead of trying again. Only the filling thread
    // reads and sets it.
    explicit ColumnChunkBuilder(const ColumnSchema& schema,
                                std::shared_ptr<bool> givenUp = std::make_shared<bool>(false));

    void addNull();
    // For int32 and date columns.
    void addInt32(std::int32_t value);
    // For int64, timestamp and time columns.
    void addInt64(std::int64_t value);
    void addDouble(double value);
    void addText(std::string_view text);

    // The bytes held now, to bound a row group's memory.
    std::size_t heldBytes() const;

    // Writes the chunk's pages (a dictionary page first for texts, then one data page) from
    // offset on, and starts an empty chunk.
    ChunkWritten write(const ByteSink& sink, std::int64_t offset, PageCompressor& compressor);

private:
    void present() { definitions.push_back(1); }
    template <typename T> void addPlain(T value);
    void track(std::int64_t value);
    std::string definitionLevels() const;
    void statistics(ChunkWritten& chunk) const;
    std::int64_t page(const ByteSink& sink, const std::string& body, std::int32_t values,
                      bool dictionary, Encoding encoding, PageCompressor& compressor,
                      ChunkWritten& chunk);
    // Gives the dictionary up: the texts so far, and every one after, go PLAIN.
    void writeTextsPlain();
    void addPlainText(std::string_view text);

    const ColumnSchema& schema;
    std::vector<std::uint8_t> definitions; // 1 for a value, 0 for a null
    std::string plain;                     // the values of number columns
    // Texts: each distinct one once (kept by the map, whose keys stay put; a column of numbers
    // allocates nothing here), and the number of each row's.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> numbers;
    std::vector<const std::string*> dictionary;
    std::vector<std::uint32_t> textIndices;
    std::size_t dictionaryBytes = 0;
    // Whether texts are numbered in the dictionary: until they prove too varied for it to pay,
    // in this chunk or an earlier one, and from then on for the rest of the file.
    bool numbering = true;
    std::shared_ptr<bool> givenUp;
    std::string minText;
    std::string maxText;
    bool anyText = false;
    bool textsTooLong = false;
    // The least and greatest of the values so far.
    bool any = false;
    std::int64_t minInteger = 0;
    std::int64_t maxInteger = 0;
    double minDouble = 0;
    double maxDouble = 0;
};

} // namespace lumetra::parquet
