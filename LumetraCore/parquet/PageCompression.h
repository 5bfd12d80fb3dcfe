#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::parquet {

// How a Parquet file's pages are compressed; each raw value is Parquet's own codec number.
enum class Compression { none = 0, snappy = 1, zstd = 6 };

// "zstd", "snappy", "none".
std::string_view compressionName(Compression compression);
std::optional<Compression> compressionNamed(std::string_view name);

// Compresses pages one after another, keeping its working memory between them.
class PageCompressor {
public:
    explicit PageCompressor(Compression compression);
    ~PageCompressor();
    PageCompressor(const PageCompressor&) = delete;
    PageCompressor& operator=(const PageCompressor&) = delete;

    Compression compression() const { return codec; }
    // The page compressed; the page itself when there is no compression.
    std::string_view compress(std::string_view page);

private:
    struct ZstdContext;
    Compression codec;
    std::unique_ptr<ZstdContext> zstd;
    std::string compressed;
};

} // namespace lumetra::parquet
