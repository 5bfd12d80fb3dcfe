#pragma once

#include "helper/StataLayout.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace lumetra::helper {

// Where a zlib-compressed SPSS file (.zsav) keeps what: the byte where its dictionary ends and
// its compressed blocks begin, and each block's place and sizes.
struct ZsavLayout {
    struct Block {
        std::uint64_t compressedOffset;
        std::uint32_t compressedSize;
        std::uint32_t uncompressedSize;
    };
    bool bigEndian = false;
    std::uint64_t dataStart = 0; // the zlib header's offset, right after record type 999
    std::vector<Block> blocks;
    std::uint64_t uncompressedSize = 0; // of every block together
};

// The layout of a .zsav, or nothing when the file is no zlib-compressed SPSS file whose
// dictionary and block table make sense (ReadStat then reads it on its own and says what is
// wrong).
std::optional<ZsavLayout> readZsavLayout(int descriptor);

// A .zsav presented as the row-compressed .sav inside it: its own dictionary (with "$FL2" and
// compression 1 in place of "$FL3" and 2, see headerRewrites), then its blocks inflated one
// after the other. A thread of its own inflates the next blocks while ReadStat parses the
// current one, so that decompression no longer adds to the parse: ReadStat's own .zsav path
// inflates on the parsing thread, and that was a third of its time.
class InflatedSavSource {
public:
    InflatedSavSource(int descriptor, ZsavLayout layout);
    ~InflatedSavSource(); // stops and joins the inflating thread
    InflatedSavSource(const InflatedSavSource&) = delete;
    InflatedSavSource& operator=(const InflatedSavSource&) = delete;

    std::uint64_t dataStart() const { return layout.dataStart; }
    // The size of the .sav it presents.
    std::uint64_t presentedSize() const { return layout.dataStart + layout.uncompressedSize; }
    // The bytes to show in place of the file's in its header.
    std::vector<KeyRewrite> headerRewrites() const;

    // Copies up to count bytes of the presented file from offset, which must not lie before
    // dataStart() nor before the block last read from; returns how many, 0 at the end, or -1
    // when a block cannot be read or inflated.
    ssize_t read(char* destination, std::size_t count, std::uint64_t offset);

    // Whether a block could not be read or inflated: the file's compressed data are damaged.
    bool hasFailed();

private:
    void inflateBlocks();
    // The block holding offset (relative to dataStart), waiting for it to be inflated.
    const std::vector<char>* blockAt(std::uint64_t offset);

    int descriptor;
    ZsavLayout layout;
    std::vector<std::uint8_t> header; // the first bytes, for the rewrites

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> ready;  // inflated blocks not yet passed by the reader
    std::vector<std::vector<char>> spare; // passed blocks, whose memory the next ones reuse
    std::size_t firstReady = 0;           // the index of ready.front()
    std::uint64_t firstReadyOffset = 0;   // its offset in the inflated data
    bool failed = false;
    bool stopping = false;
    std::thread inflater;
};

} // namespace lumetra::helper
