/*
 * Compresses page bodies with Snappy or Zstandard, or passes them through, and maps codecs to
 * their names and back. A PageCompressor keeps one output buffer, and for Zstandard one context,
 * and reuses them from page to page.
 */
#include "LumetraCore/parquet/PageCompression.h"

#include <new>
#include <snappy-c.h>
#include <zstd.h>

namespace lumetra::parquet {

namespace {

// Level 1: close to level 3's size on survey data, at twice its speed.
constexpr int zstdLevel = 1;

} // namespace

std::string_view compressionName(Compression compression) {
    switch (compression) {
    case Compression::snappy:
        return "snappy";
    case Compression::zstd:
        return "zstd";
    case Compression::none:
        break;
    }
    return "none";
}

// Searches through compressionName, so that the names are spelled in one place; the match is
// exact, and "ZSTD" finds nothing.
std::optional<Compression> compressionNamed(std::string_view name) {
    for (Compression compression : {Compression::zstd, Compression::snappy, Compression::none}) {
        if (compressionName(compression) == name) {
            return compression;
        }
    }
    return std::nullopt;
}

// The context is created before the constructor's body runs, which then only tests it. Copying is
// barred because two owners would free it twice.
struct PageCompressor::ZstdContext {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZstdContext() {
        if (context == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~ZstdContext() { ZSTD_freeCCtx(context); }
    ZstdContext(const ZstdContext&) = delete;
    ZstdContext& operator=(const ZstdContext&) = delete;
};

PageCompressor::PageCompressor(Compression compression) : codec(compression) {
    if (codec == Compression::zstd) {
        zstd = std::make_unique<ZstdContext>();
    }
}

// Defined here because the unique_ptr needs the complete ZstdContext to destroy it.
PageCompressor::~PageCompressor() = default;

// The result is valid until the next call, which overwrites the buffer; without compression it is
// the caller's own bytes.
std::string_view PageCompressor::compress(std::string_view page) {
    switch (codec) {
    case Compression::none:
        return page;
    case Compression::snappy: {
        // length goes in as the room available and comes back as the bytes written.
        std::size_t length = snappy_max_compressed_length(page.size());
        compressed.resize(length);
        if (snappy_compress(page.data(), page.size(), compressed.data(), &length) != SNAPPY_OK) {
            throw std::bad_alloc(); // snappy fails only for want of room, which was given
        }
        return std::string_view(compressed.data(), length);
    }
    case Compression::zstd: {
        compressed.resize(ZSTD_compressBound(page.size()));
        const std::size_t length =
            ZSTD_compressCCtx(zstd->context, compressed.data(), compressed.size(), page.data(),
                              page.size(), zstdLevel);
        if (ZSTD_isError(length)) {
            throw std::bad_alloc();
        }
        return std::string_view(compressed.data(), length);
    }
    }
    return page;
}

} // namespace lumetra::parquet
