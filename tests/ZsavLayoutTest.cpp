// The zlib streams of a written .zsav: each opens with a stored block and starts where a reader
// that inflates the compressed rows in chunks (as PSPP does) finds enough of it to inflate, and
// such a reader, emulated with Python's zlib, reads every byte back.
#include "TestSupport.h"
#include "helper/ZsavBlockWriter.h"
#include "helper/ZsavStreamEncoder.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <unistd.h>

namespace lumetra {
namespace {

using helper::ZsavBlockWriter;
using helper::ZsavStreamEncoder;
using testing::ScratchDirectory;

// Stands in for a dictionary: the end record (999) and its filler, as the emulation looks for.
constexpr char dictionaryEnd[] = "ZSAVTEST\xE7\x03\0\0\0\0\0\0";
constexpr std::uint64_t headerOffset = sizeof dictionaryEnd - 1;

// Bytes shaped like the bytecode-compressed rows of a survey: command bytes, runs of spaces and
// numbers that repeat now and then, so that blocks deflate to sizes that differ from each other.
std::string rowLikeBytes(std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    while (bytes.size() < size) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto value = static_cast<unsigned>(state >> 33);
        const char command[8] = {static_cast<char>(101 + value % 7), (char)253, (char)254, 'x',
                                 static_cast<char>(value % 3),       1,         2,         3};
        bytes.append(command, 8);
        bytes.append(value % 5 == 0 ? "        " : "item-   ", 8);
        char number[8];
        const double random = static_cast<double>(value % 100000) / 7.0;
        std::memcpy(number, &random, 8);
        bytes.append(number, 8);
    }
    bytes.resize(size);
    return bytes;
}

template <typename T> T numberAt(const std::string& file, std::size_t at) {
    T value;
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
}

struct Stream {
    std::uint64_t offset;
    std::uint32_t uncompressedSize;
    std::uint32_t compressedSize;
};

std::vector<Stream> streamsOf(const std::string& file) {
    const auto trailer = static_cast<std::size_t>(numberAt<std::int64_t>(file, headerOffset + 8));
    const auto count = numberAt<std::int32_t>(file, trailer + 20);
    std::vector<Stream> streams;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = trailer + 24 + 24 * static_cast<std::size_t>(i);
        streams.push_back({static_cast<std::uint64_t>(numberAt<std::int64_t>(file, at + 8)),
                           numberAt<std::uint32_t>(file, at + 16),
                           numberAt<std::uint32_t>(file, at + 20)});
    }
    return streams;
}

std::string writtenZsav(const std::filesystem::path& path, const std::string& rows) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(::write(descriptor, dictionaryEnd, headerOffset), (ssize_t)headerOffset);
    {
        ZsavBlockWriter writer(descriptor, headerOffset);
        // In pieces of a row's size, as the rows come.
        for (std::size_t at = 0; at < rows.size(); at += 4000) {
            writer.append(std::string_view(rows).substr(at, 4000));
        }
        writer.finish();
    }
    ::close(descriptor);
    return testing::readFile(path);
}

TEST(ZsavLayoutTest, EveryStreamOpensWithAStoredBlockAtASafeStartAndInflatesToItsBlock) {
    ScratchDirectory folder;
    // Eight whole blocks and a short last one.
    const std::string rows = rowLikeBytes(8 * ZsavBlockWriter::blockSize + 1000);
    const std::string file = writtenZsav(folder / "rows.zsav", rows);
    const auto streams = streamsOf(file);
    ASSERT_EQ(streams.size(), 9u);

    const std::uint64_t dataStart = headerOffset + 24;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    std::string inflated(ZsavBlockWriter::blockSize, '\0');
    std::size_t rowsSeen = 0;
    int moved = 0;
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.offset);
        EXPECT_TRUE(ZsavStreamEncoder::isSafeStart(stream.offset - dataStart));
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + stream.offset);
        EXPECT_EQ(bytes[0], 0x78);
        EXPECT_EQ((bytes[0] << 8 | bytes[1]) % 31, 0);
        EXPECT_EQ(bytes[2] & 0x06, 0x00); // a stored block
        const unsigned length = bytes[3] | bytes[4] << 8;
        EXPECT_EQ(length ^ (bytes[5] | bytes[6] << 8), 0xFFFFu);
        EXPECT_GE(length, 1u); // so the stream's eighth byte is output
        // Within the bound readers check a descriptor against.
        EXPECT_LE(stream.compressedSize,
                  stream.uncompressedSize + stream.uncompressedSize / 7 + 11);
        if (length < stream.uncompressedSize &&
            std::memcmp(bytes + 7 + length, "\x02\x08\x00\x00\x00\xFF\xFF", 7) == 0) {
            ++moved;
        }
        std::size_t size = 0;
        ASSERT_EQ(libdeflate_zlib_decompress(inflater.get(), bytes, stream.compressedSize,
                                             inflated.data(), inflated.size(), &size),
                  LIBDEFLATE_SUCCESS);
        ASSERT_EQ(size, stream.uncompressedSize);
        EXPECT_EQ(inflated.substr(0, size), rows.substr(rowsSeen, size));
        rowsSeen += size;
    }
    EXPECT_EQ(rowsSeen, rows.size());
    EXPECT_GT(moved, 0) << "no stream needed moving: the data no longer tries that path";
}

TEST(ZsavLayoutTest, AReaderThatInflatesInChunksReadsEveryByte) {
    ScratchDirectory folder;
    const std::string rows = rowLikeBytes(8 * ZsavBlockWriter::blockSize + 1000);
    writtenZsav(folder / "rows.zsav", rows);
    const auto result = testing::runCommand(
        testing::shellQuoted(LUMETRA_PYTHON) + " " +
        testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/zsav_chunked_inflate.py") + " " +
        testing::shellQuoted((folder / "rows.zsav").string()) + " 512 4096 65536");
    ASSERT_EQ(result.status, 0) << result.standardError;
    const std::string whole =
        "{\"inflated\": " + std::to_string(rows.size()) + ", \"stopped\": null}";
    EXPECT_EQ(result.standardOutput,
              "{\"512\": " + whole + ", \"4096\": " + whole + ", \"65536\": " + whole + "}");
}

TEST(ZsavLayoutTest, ALastBlockOfAFewBytesIsStoredWhole) {
    ScratchDirectory folder;
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{4095}}) {
        const std::string rows = rowLikeBytes(size);
        const std::string file = writtenZsav(folder / "small.zsav", rows);
        const auto streams = streamsOf(file);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].compressedSize, size + 11); // header, stored block, checksum
        EXPECT_EQ(file.substr(streams[0].offset + 7, size), rows);
    }
}

} // namespace
} // namespace lumetra
