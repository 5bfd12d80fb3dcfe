#include "LumetraCore/parquet/ColumnChunkBuilder.h"

#include "LumetraCore/parquet/PageCompression.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lumetra::parquet {
namespace {

bool numbered(const ChunkWritten& chunk) {
    return std::find(chunk.encodings.begin(), chunk.encodings.end(), Encoding::rleDictionary) !=
           chunk.encodings.end();
}

// A column's chunks are built in turns by two builders: once one finds the column's texts
// mostly new and gives its dictionary up, the other does not try again, and a column that
// repeats itself keeps its dictionary in both.
TEST(ColumnChunkBuilder, AColumnGivesItsDictionaryUpOnceForTheWholeFile) {
    const ColumnSchema schema{"t", PhysicalType::byteArray};
    PageCompressor compressor(Compression::none);
    std::string file;
    const ByteSink sink = [&](std::string_view bytes) {
        file += bytes;
    };
    const auto givenUp = std::make_shared<bool>(false);
    ColumnChunkBuilder first(schema, givenUp);
    ColumnChunkBuilder second(schema, givenUp);
    for (int i = 0; i < 5000; ++i) {
        first.addText("distinct " + std::to_string(i));
    }
    EXPECT_FALSE(numbered(first.write(sink, 0, compressor)));
    EXPECT_TRUE(*givenUp);
    second.addText("again");
    second.addText("again");
    EXPECT_FALSE(numbered(second.write(sink, 0, compressor)));

    const auto keptUp = std::make_shared<bool>(false);
    ColumnChunkBuilder repeating(schema, keptUp);
    for (int turn = 0; turn < 2; ++turn) {
        for (int i = 0; i < 5000; ++i) {
            repeating.addText(i % 2 == 0 ? "yes" : "no");
        }
        EXPECT_TRUE(numbered(repeating.write(sink, 0, compressor))) << turn;
    }
    EXPECT_FALSE(*keptUp);
}

} // namespace
} // namespace lumetra::parquet
