/*
 * Checks the block table of a zlib-compressed SPSS file, then serves the inflated rows as one run
 * of bytes. The layout from readZsavLayout goes to the constructor, which starts a thread running
 * inflateBlocks; that thread appends blocks to ready, while read takes them from the front through
 * blockAt, which puts passed buffers in spare. One mutex and one condition variable serve both
 * directions. Reads have to move forward, since a passed block's memory is reused.
 */
#include "helper/InflatedSavSource.h"

#include "helper/ForwardReader.h"
#include "helper/SavDictionaryWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::helper {

namespace {

constexpr std::size_t headerSize = 176;
constexpr std::uint64_t compressionOffset = 72;
// Far above the 4 MiB blocks SPSS and ReadStat write; bounds what a hostile table can ask for.
constexpr std::uint32_t largestBlock = 64u << 20;
// Blocks inflated ahead of the parser: enough to keep both threads busy, few enough to keep
// the reader's memory small.
constexpr std::size_t blocksAhead = 3;

// Walks the dictionary records to the end of record type 999; false for anything out of shape.
bool skipDictionary(ForwardReader& file) {
    struct Nothing {
        void variable(std::int32_t, std::uint64_t) {}
        void extension(std::uint64_t, std::uint64_t, std::int32_t) {}
    };
    file.moveTo(savHeaderSize);
    return walkSavDictionary(file, Nothing{});
}

} // namespace

// Each step needs the one before: the byte order to walk the dictionary, the dictionary's end to
// find the zlib header, that header to find the trailer. A step that fails gives nothing, not a
// partial layout.
std::optional<ZsavLayout> readZsavLayout(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_size < static_cast<off_t>(headerSize)) {
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    char start[headerSize];
    if (::pread(descriptor, start, headerSize, 0) != static_cast<ssize_t>(headerSize) ||
        std::memcmp(start, "$FL3", 4) != 0) {
        return std::nullopt;
    }
    std::int32_t layoutCode = 0;
    std::memcpy(&layoutCode, start + 64, 4);
    ZsavLayout layout;
    // The code itself reveals the byte order: a 2 stored in the other order reads as 0x02000000,
    // which is neither 2 nor 3 until it is swapped.
    if (layoutCode != 2 && layoutCode != 3) {
        layoutCode = byteSwapped(layoutCode);
        if (layoutCode != 2 && layoutCode != 3) {
            return std::nullopt;
        }
        layout.bigEndian = true;
    }
    ForwardReader file(descriptor, size, layout.bigEndian);
    if (!skipDictionary(file)) {
        return std::nullopt;
    }
    layout.dataStart = file.offset();
    // The zlib header: its own offset, the trailer's offset and length.
    std::int64_t headerOffset = 0;
    std::int64_t trailerOffset = 0;
    std::int64_t trailerLength = 0;
    // The order of these tests matters: the signed ones rule out negative values before the casts
    // to unsigned, and trailerOffset is known to be at most size before it is subtracted. With
    // size 1000 and the trailer at 900, its length may be 100 at most.
    if (!file.number(headerOffset) || !file.number(trailerOffset) || !file.number(trailerLength) ||
        headerOffset != static_cast<std::int64_t>(layout.dataStart) ||
        trailerOffset < headerOffset + 24 || trailerLength < 24 ||
        static_cast<std::uint64_t>(trailerOffset) > size ||
        static_cast<std::uint64_t>(trailerLength) >
            size - static_cast<std::uint64_t>(trailerOffset)) {
        return std::nullopt;
    }
    // The trailer: bias, zero, block size, block count, then one entry a block.
    file.moveTo(static_cast<std::uint64_t>(trailerOffset) + 16);
    std::int32_t blockSize = 0;
    std::int32_t blockCount = 0;
    // Three blocks need a trailer of 24 + 72 = 96 bytes. As the trailer already fits in the file,
    // this equality also keeps blockCount, and so the loop below, within what the file can hold.
    if (!file.number(blockSize) || !file.number(blockCount) || blockCount < 0 ||
        trailerLength != 24 + 24 * static_cast<std::int64_t>(blockCount)) {
        return std::nullopt;
    }
    std::uint64_t nextCompressed = layout.dataStart + 24;
    for (std::int32_t i = 0; i < blockCount; ++i) {
        // Read only to step past its eight bytes; later offsets come from adding up the block
        // sizes.
        std::int64_t uncompressedOffset = 0;
        std::int64_t compressedOffset = 0;
        std::int32_t uncompressedSize = 0;
        std::int32_t compressedSize = 0;
        if (!file.number(uncompressedOffset) || !file.number(compressedOffset) ||
            !file.number(uncompressedSize) || !file.number(compressedSize)) {
            return std::nullopt;
        }
        // Blocks follow one another, each no larger than the stated block size.
        if (static_cast<std::uint64_t>(compressedOffset) != nextCompressed ||
            uncompressedSize < 0 || compressedSize <= 0 || uncompressedSize > blockSize ||
            static_cast<std::uint32_t>(uncompressedSize) > largestBlock ||
            static_cast<std::uint32_t>(compressedSize) > largestBlock ||
            nextCompressed + static_cast<std::uint32_t>(compressedSize) >
                static_cast<std::uint64_t>(trailerOffset)) {
            return std::nullopt;
        }
        layout.blocks.push_back({static_cast<std::uint64_t>(compressedOffset),
                                 static_cast<std::uint32_t>(compressedSize),
                                 static_cast<std::uint32_t>(uncompressedSize)});
        layout.uncompressedSize += static_cast<std::uint32_t>(uncompressedSize);
        nextCompressed += static_cast<std::uint32_t>(compressedSize);
    }
    return layout;
}

InflatedSavSource::InflatedSavSource(int descriptor, ZsavLayout layoutOfFile)
    : descriptor(descriptor), layout(std::move(layoutOfFile)), header(headerSize) {
    // On failure no thread is started: blockAt then finds failed set and returns null instead of
    // waiting, and the destructor has nothing to join.
    if (::pread(descriptor, header.data(), header.size(), 0) !=
        static_cast<ssize_t>(header.size())) {
        failed = true;
        return;
    }
    inflater = std::thread([this] { inflateBlocks(); });
}

InflatedSavSource::~InflatedSavSource() {
    {
        // Set under the mutex, so that the inflating thread cannot test stopping, miss the change
        // and then sleep through the notification. A block it is working on is finished before the
        // join returns.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (inflater.joinable()) {
        inflater.join();
    }
}

// A rewrite replaces all the bytes a KeyRewrite holds, so the file's own are copied first and only
// the leading four changed. The two are in ascending offset order, which parseSource continues
// when it appends its own.
std::vector<KeyRewrite> InflatedSavSource::headerRewrites() const {
    KeyRewrite magic{};
    magic.offset = 0;
    std::memcpy(magic.bytes, header.data(), sizeof magic.bytes);
    std::memcpy(magic.bytes, "$FL2", 4);
    KeyRewrite compression{};
    compression.offset = compressionOffset;
    std::memcpy(compression.bytes, header.data() + compressionOffset, sizeof compression.bytes);
    const std::int32_t bytecode = layout.bigEndian ? byteSwapped(std::int32_t{1}) : 1;
    std::memcpy(compression.bytes, &bytecode, sizeof bytecode);
    return {magic, compression};
}

void InflatedSavSource::inflateBlocks() {
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
        decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    std::vector<unsigned char> compressed;
    for (const ZsavLayout::Block& block : layout.blocks) {
        std::vector<char> inflated;
        {
            std::unique_lock lock(mutex);
            // The front block, which the parser may still be reading, counts too: with a limit of
            // 3, at most two wait behind it.
            changed.wait(lock, [this] { return stopping || ready.size() < blocksAhead; });
            if (stopping) {
                return;
            }
            if (!spare.empty()) {
                inflated = std::move(spare.back());
                spare.pop_back();
            }
        }
        compressed.resize(block.compressedSize);
        // Blocks are nearly all of one size, so a reused one is seldom cleared or grown.
        inflated.resize(block.uncompressedSize);
        std::size_t got = 0;
        while (got < compressed.size()) {
            const ssize_t count =
                ::pread(descriptor, compressed.data() + got, compressed.size() - got,
                        static_cast<off_t>(block.compressedOffset + got));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            got += static_cast<std::size_t>(count);
        }
        // The null and length tests come first, so libdeflate never gets a missing decompressor or
        // a half-read block. It can succeed with less output than the buffer holds, hence the last
        // comparison: a short block would shift the offsets of those after it.
        std::size_t inflatedSize = 0;
        const bool whole =
            decompressor && got == compressed.size() &&
            libdeflate_zlib_decompress(decompressor.get(), compressed.data(), compressed.size(),
                                       inflated.data(), inflated.size(),
                                       &inflatedSize) == LIBDEFLATE_SUCCESS &&
            inflatedSize == block.uncompressedSize;
        std::lock_guard lock(mutex);
        // Blocks already in ready stay there and can still be read; the notification wakes a
        // reader waiting for this one.
        if (!whole) {
            failed = true;
            changed.notify_all();
            return;
        }
        ready.push_back(std::move(inflated));
        changed.notify_all();
    }
}

// The pointer is used after the lock is released. That holds because appending to a deque leaves
// references to its elements valid, and only this method removes blocks; the pointer lasts until
// the next call.
const std::vector<char>* InflatedSavSource::blockAt(std::uint64_t offset) {
    std::unique_lock lock(mutex);
    for (;;) {
        // Blocks wholly before offset are done with: the parser reads front to back.
        while (!ready.empty() && offset >= firstReadyOffset + ready.front().size()) {
            // With two blocks of 100 bytes, offset 150 gives up the first and moves
            // firstReadyOffset to 100. An empty block is passed the same way, so a front block
            // left by this loop holds offset.
            firstReadyOffset += ready.front().size();
            spare.push_back(std::move(ready.front()));
            ready.pop_front();
            ++firstReady;
            changed.notify_all();
        }
        if (offset < firstReadyOffset) {
            return nullptr; // a block already given up
        }
        if (!ready.empty()) {
            return &ready.front();
        }
        // Tested after ready, so that blocks inflated before a failure are still delivered. In
        // both cases the thread adds nothing more, and waiting would never end.
        if (failed || firstReady == layout.blocks.size()) {
            return nullptr;
        }
        changed.wait(lock);
    }
}

bool InflatedSavSource::hasFailed() {
    std::lock_guard lock(mutex);
    return failed;
}

ssize_t InflatedSavSource::read(char* destination, std::size_t count, std::uint64_t offset) {
    if (offset < layout.dataStart) {
        errno = EINVAL;
        return -1;
    }
    std::uint64_t at = offset - layout.dataStart;
    std::size_t delivered = 0;
    while (delivered < count && at < layout.uncompressedSize) {
        const std::vector<char>* block = blockAt(at);
        if (block == nullptr) {
            errno = EIO;
            // Bytes already copied are reported first; a following call at the failed place
            // delivers none and returns -1.
            return delivered > 0 ? static_cast<ssize_t>(delivered) : -1;
        }
        // Only the parser's thread moves firstReadyOffset, so it may be read here.
        const std::size_t inBlock = static_cast<std::size_t>(at - firstReadyOffset);
        // A read may cross blocks: with blocks of 100 bytes, 150 bytes from 80 are copied as 20,
        // 100 and 30.
        const std::size_t taken = std::min(count - delivered, block->size() - inBlock);
        std::memcpy(destination + delivered, block->data() + inBlock, taken);
        delivered += taken;
        at += taken;
    }
    return static_cast<ssize_t>(delivered);
}

} // namespace lumetra::helper
