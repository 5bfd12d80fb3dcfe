#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumetra::reader {

// Turns the compressed rows of a .sav, as ReadStat's writer makes them, into the zlib blocks of
// a .zsav, streaming: each block of 0x3FF000 bytes is deflated (libdeflate, its fastest level) on
// a thread of its own and written as soon as it is done, and the header that says where the
// blocks end is filled in last. (ReadStat's own .zsav writer holds every block in memory until
// the end, deflated by zlib at its default level: three times slower and a tenth of the file in
// memory.)
class ZsavBlockWriter {
public:
    // descriptor: the file, positioned at `offset`, just past the dictionary. Writes room for
    // the zlib header there.
    ZsavBlockWriter(int descriptor, std::uint64_t offset);
    // Stops the deflating thread; a half-written file is the caller's to discard.
    ~ZsavBlockWriter();
    ZsavBlockWriter(const ZsavBlockWriter&) = delete;
    ZsavBlockWriter& operator=(const ZsavBlockWriter&) = delete;

    void append(std::string_view bytes);
    // Deflates the last block, writes the trailer and the header. Throws SystemError or
    // OrvoError.
    void finish();

    static constexpr std::uint32_t blockSize = 0x3FF000;

private:
    struct Block {
        std::uint32_t uncompressedSize;
        std::uint32_t compressedSize;
    };

    void submit();
    void deflateBlocks();
    void writeAt(std::uint64_t at, std::string_view bytes);

    int descriptor;
    std::uint64_t headerOffset;
    std::uint64_t end; // where the next compressed block goes

    std::string filling;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> full;
    std::vector<std::string> spare;
    bool closed = false;
    std::exception_ptr failure;
    std::vector<Block> blocks; // the deflating thread's until it is joined
    std::thread deflater;
};

} // namespace lumetra::reader
