/*
 * Rows gather in `filling`; each full block goes to the deflater, whose callback encodes it,
 * writes it at `end` and notes its sizes in `blocks`. Once finish() has stopped that work, the
 * sizes become the trailer, and the header reserved by the constructor is overwritten with the
 * trailer's place and length.
 */
#include "helper/ZsavBlockWriter.h"

#include "OrvoKit/SystemError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumetra::helper {

namespace {

// Blocks waiting for the deflater: enough to keep it busy, few enough to bound memory.
constexpr std::size_t queuedBlocks = 2;

// T alone sets how many bytes are written, so the casts at the calls fix the file's layout.
template <typename T> void appendNumber(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // the writer writes this machine's byte order
    out.append(bytes, sizeof(T));
}

} // namespace

// The deflater is the last member declared, so what its callback uses is built before it and
// destroyed after it. The 24 bytes reserved hold three 8-byte numbers.
ZsavBlockWriter::ZsavBlockWriter(int descriptor, std::uint64_t offset)
    : descriptor(descriptor), headerOffset(offset), end(offset + 24), encoder(blockSize),
      deflater(queuedBlocks, [this](std::string& block) { deflateAndWrite(block); }) {
    writeAt(headerOffset, std::string(24, '\0'));
    filling.reserve(blockSize);
}

ZsavBlockWriter::~ZsavBlockWriter() = default;

// A block is submitted the moment it fills. If 100 bytes are free and 250 arrive, 100 complete the
// block and 150 start the next.
void ZsavBlockWriter::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = blockSize - filling.size();
        const std::size_t taken = std::min(room, bytes.size());
        filling.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (filling.size() == blockSize) {
            submit();
        }
    }
}

void ZsavBlockWriter::submit() {
    filling = deflater.handOver(std::move(filling));
    deflater.throwIfFailed();
    // The string handed back serves as the next buffer, so whatever it holds must go first.
    filling.clear();
    filling.reserve(blockSize);
}

void ZsavBlockWriter::deflateAndWrite(const std::string& block) {
    // The encoder counts from the first compressed byte, just past the header: the first block
    // starts at 0. Its result lasts only until the next encode, so it is written at once.
    const std::string_view stream = encoder.encode(block, end - (headerOffset + 24));
    writeAt(end, stream);
    end += stream.size();
    blocks.push_back(
        {static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(stream.size())});
}

void ZsavBlockWriter::writeAt(std::uint64_t at, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written counts as failure too; otherwise the loop might never end.
        if (written <= 0) {
            orvo::throwSystemError("Cannot write the file");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        at += static_cast<std::uint64_t>(written);
    }
}

void ZsavBlockWriter::finish() {
    if (!filling.empty()) {
        submit();
    }
    // `end` and `blocks` belong to the deflating thread until this returns, so nothing below may
    // move above it.
    deflater.finish();
    // The trailer: bias, zero, block size, block count, then where each block lies in the
    // row-compressed file it stands for and in this one.
    std::string trailer;
    appendNumber(trailer, std::int64_t{-100});
    appendNumber(trailer, std::int64_t{0});
    appendNumber(trailer, static_cast<std::int32_t>(blockSize));
    appendNumber(trailer, static_cast<std::int32_t>(blocks.size()));
    // The first offset counts as if the rows had no zlib header before them. With headerOffset
    // 1000 and a first block of 4,190,208 bytes deflated to 900,000, the second entry holds
    // 4,191,208 and 901,024.
    std::uint64_t uncompressedOffset = headerOffset;
    std::uint64_t compressedOffset = headerOffset + 24;
    for (const Block& block : blocks) {
        appendNumber(trailer, static_cast<std::int64_t>(uncompressedOffset));
        appendNumber(trailer, static_cast<std::int64_t>(compressedOffset));
        appendNumber(trailer, static_cast<std::int32_t>(block.uncompressedSize));
        appendNumber(trailer, static_cast<std::int32_t>(block.compressedSize));
        uncompressedOffset += block.uncompressedSize;
        compressedOffset += block.compressedSize;
    }
    writeAt(end, trailer);
    std::string header;
    appendNumber(header, static_cast<std::int64_t>(headerOffset));
    // Writing the trailer did not advance `end`, so this is where the trailer starts. Its size is
    // 24 bytes plus 24 for each block.
    appendNumber(header, static_cast<std::int64_t>(end));
    appendNumber(header, static_cast<std::int64_t>(trailer.size()));
    writeAt(headerOffset, header);
}

} // namespace lumetra::helper
