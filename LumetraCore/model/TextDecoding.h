#pragma once

#include <cstdint>
#include <string>

namespace lumetra {

// How a file's texts were decoded.
struct TextDecoding {
    // The encoding chosen over the one the file declares; empty for the file's own.
    std::string encoding;
    // Bytes that were no character in that encoding, each shown as U+FFFD: a sign that the
    // encoding is wrong.
    std::uint64_t replacedBytes = 0;

    friend bool operator==(const TextDecoding&, const TextDecoding&) = default;
};

} // namespace lumetra
