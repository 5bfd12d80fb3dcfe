#pragma once

#include <cstddef>
#include <cstdint>
#include <libdeflate.h>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra::helper {

// Encodes one block of a .zsav's rows as the zlib stream that holds it, laid out so that a reader
// that inflates the compressed rows a chunk at a time reads every stream whole.
//
// Why the layout: PSPP reads the compressed rows in chunks of 4,096 bytes counted from their
// first byte, hands each chunk to zlib's inflate with a 16 KiB output buffer, and takes a call
// that yields no output before a stream's end as damage ("ZLIB stream inconsistency"). zlib's
// inflate returns only with output pending, its input used up, or its stream ended, so the one
// call that can yield nothing is the first one on a stream that begins in a chunk's last bytes:
// when those bytes end before the stream's first byte of output (the zlib header, then the
// header of a Huffman-coded block, often 60 to 300 bytes), the reader stops there and the rows
// after it are lost. So every stream here
//   1. opens with a stored block of the block's first bytes: its first byte of output comes
//      with the stream's eighth byte (`bytesToFirstOutput`);
//   2. starts at an offset whose remainder by 16 is at most 8, so that in chunks of any power of
//      two from 16 bytes up it begins either on a chunk boundary (the reader then reads a whole
//      new chunk) or at least eight bytes before the chunk ends. Where the next stream would
//      start elsewhere, this one carries seven bytes of empty deflate blocks that move it.
// Inside a stream, every chunk of 512 bytes or more holds a whole symbol to inflate (a block's
// Huffman header is at most about 300 bytes), so readers with chunks of any power of two from
// 512 bytes up read these files whole.
class ZsavStreamEncoder {
public:
    // largestBlock: the most bytes one block will hold.
    explicit ZsavStreamEncoder(std::size_t largestBlock);

    // The stream that holds `block`, for a stream that begins `start` bytes after the first byte
    // of the compressed rows. Valid until the next call. Throws OrvoError when libdeflate fails.
    std::string_view encode(std::string_view block, std::uint64_t start);

    // Whether a stream may begin `start` bytes after the first byte of the compressed rows.
    static bool isSafeStart(std::uint64_t start);

    static constexpr std::uint64_t startGrain = 16;
    static constexpr std::size_t bytesToFirstOutput = 8;

private:
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor;
    std::string stream;
};

} // namespace lumetra::helper
