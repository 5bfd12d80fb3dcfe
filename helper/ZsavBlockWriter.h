#pragma once

#include "helper/BufferHandOff.h"
#include "helper/ZsavStreamEncoder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::helper {

// Turns the compressed rows of a .sav, as ReadStat's writer makes them, into the zlib blocks of
// a .zsav, streaming: each block of 0x3FF000 bytes is deflated (libdeflate, its fastest level) on
// a thread of its own into a stream laid out as ZsavStreamEncoder says, and written as soon as it
// is done; the header that says where the blocks end is filled in last. (ReadStat's own .zsav
// writer holds every block in memory until the end, deflated by zlib at its default level: three
// times slower and a tenth of the file in memory.)
class ZsavBlockWriter {
public:
    // descriptor: the file, positioned at `offset`, just past the dictionary. Writes room for
    // the zlib header there.
    ZsavBlockWriter(int descriptor, std::uint64_t offset);
    // Joins the deflating thread; a half-written file is the caller's to discard.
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
    void deflateAndWrite(const std::string& block);
    void writeAt(std::uint64_t at, std::string_view bytes);

    int descriptor;
    std::uint64_t headerOffset;
    // The deflating thread's, until finish() has joined it:
    std::uint64_t end; // where the next compressed block goes
    ZsavStreamEncoder encoder;
    std::vector<Block> blocks;

    std::string filling;
    BufferHandOff<std::string> deflater;
};

} // namespace lumetra::helper
