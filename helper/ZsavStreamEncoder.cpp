#include "helper/ZsavStreamEncoder.h"

#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumetra::helper {

namespace {

// These bytes are already bytecode-compressed: a high level gains a few percent of size for
// several times the time.
constexpr int compressionLevel = 1;

// Deflate with a 32 KiB window at the fastest level; 0x7801 is a multiple of 31, as zlib asks.
constexpr std::array<unsigned char, 2> zlibHeader = {0x78, 0x01};
// Bytes of the block carried in the opening stored block. Any count from one up would do.
constexpr std::size_t storedLeadBytes = 8;
// Blocks this small (only ever the last) are stored whole: a Huffman-coded block would save
// nothing worth a stream that can outgrow the bound readers check (the size plus a seventh plus
// eleven bytes).
constexpr std::size_t storedWholeBelow = 4096;
// Two empty blocks of fixed Huffman codes (BFINAL 0, BTYPE 01, the end-of-block code: ten bits
// each) and an empty stored block (three bits, the rest of the byte, LEN 0 and NLEN 0xFFFF).
// Seven bytes move a start whose remainder by 16 is 9 to 15 to one of 0 to 6.
constexpr std::array<unsigned char, 7> emptyBlocks = {0x02, 0x08, 0x00, 0x00, 0x00, 0xFF, 0xFF};

constexpr std::size_t storedHeaderBytes = 5;
constexpr std::size_t leadRoom =
    zlibHeader.size() + storedHeaderBytes + storedLeadBytes + emptyBlocks.size();

void putStoredHeader(unsigned char* at, std::size_t length, bool final) {
    const auto size = static_cast<std::uint16_t>(length);
    const auto complement = static_cast<std::uint16_t>(~size);
    at[0] = final ? 0x01 : 0x00;
    at[1] = static_cast<unsigned char>(size & 0xFF);
    at[2] = static_cast<unsigned char>(size >> 8);
    at[3] = static_cast<unsigned char>(complement & 0xFF);
    at[4] = static_cast<unsigned char>(complement >> 8);
}

void putAdler(unsigned char* at, std::string_view block) {
    const std::uint32_t sum = libdeflate_adler32(1, block.data(), block.size());
    at[0] = static_cast<unsigned char>(sum >> 24); // zlib stores it big-endian
    at[1] = static_cast<unsigned char>(sum >> 16);
    at[2] = static_cast<unsigned char>(sum >> 8);
    at[3] = static_cast<unsigned char>(sum);
}

} // namespace

ZsavStreamEncoder::ZsavStreamEncoder(std::size_t largestBlock)
    : compressor(libdeflate_alloc_compressor(compressionLevel), &libdeflate_free_compressor) {
    if (!compressor) {
        throw orvo::OrvoError("there is not enough memory to compress the rows.");
    }
    stream.resize(leadRoom + libdeflate_deflate_compress_bound(compressor.get(), largestBlock) + 4 +
                  storedWholeBelow);
}

bool ZsavStreamEncoder::isSafeStart(std::uint64_t start) {
    return start % startGrain <= startGrain - bytesToFirstOutput;
}

std::string_view ZsavStreamEncoder::encode(std::string_view block, std::uint64_t start) {
    auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
    if (block.size() < storedWholeBelow) {
        std::memcpy(bytes, zlibHeader.data(), zlibHeader.size());
        putStoredHeader(bytes + 2, block.size(), true);
        std::memcpy(bytes + 2 + storedHeaderBytes, block.data(), block.size());
        putAdler(bytes + 2 + storedHeaderBytes + block.size(), block);
        return {stream.data(), 2 + storedHeaderBytes + block.size() + 4};
    }

    const std::string_view rest = block.substr(storedLeadBytes);
    unsigned char* const coded = bytes + leadRoom;
    const std::size_t codedSize = libdeflate_deflate_compress(
        compressor.get(), rest.data(), rest.size(), coded, stream.size() - leadRoom - 4);
    if (codedSize == 0) {
        throw orvo::OrvoError("a block of rows could not be compressed.");
    }
    putAdler(coded + codedSize, block);

    const std::size_t plainSize = leadRoom - emptyBlocks.size() + codedSize + 4;
    const bool moved = !isSafeStart(start + plainSize);
    unsigned char* at = coded;
    if (moved) {
        at -= emptyBlocks.size();
        std::memcpy(at, emptyBlocks.data(), emptyBlocks.size());
    }
    at -= storedLeadBytes;
    std::memcpy(at, block.data(), storedLeadBytes);
    at -= storedHeaderBytes;
    putStoredHeader(at, storedLeadBytes, false);
    at -= zlibHeader.size();
    std::memcpy(at, zlibHeader.data(), zlibHeader.size());
    const std::size_t size = plainSize + (moved ? emptyBlocks.size() : 0);
    return {reinterpret_cast<const char*>(at), size};
}

} // namespace lumetra::helper
