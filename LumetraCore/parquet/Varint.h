#pragma once

#include <cstdint>
#include <string>

namespace lumetra::parquet {

// An unsigned LEB128 varint, as Thrift's compact protocol and the RLE hybrid's headers write
// them: seven bits a byte, least significant first.
inline void appendVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

} // namespace lumetra::parquet
