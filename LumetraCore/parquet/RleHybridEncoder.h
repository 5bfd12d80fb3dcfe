#pragma once

#include <cstdint>
#include <string>

namespace lumetra::parquet {

// Parquet's RLE/bit-packing hybrid, in which definition levels and dictionary indices travel:
// a value repeated for a whole group of eight or more becomes one run, anything else is packed
// bitWidth bits a value, eight values a group.
class RleHybridEncoder {
public:
    explicit RleHybridEncoder(int bitWidth) : width(bitWidth) {}

    void add(std::uint32_t value);
    // Appends the encoded values to out and starts afresh.
    void finishInto(std::string& out);

private:
    void flushGroup();
    void flushRun();
    void flushPacked();

    int width;
    std::string encoded;
    std::uint32_t group[8] = {};
    int inGroup = 0;
    // A run of one value, in whole groups, not yet written.
    std::uint32_t runValue = 0;
    std::uint64_t runLength = 0;
    // Packed groups not yet written, and how many.
    std::string packed;
    std::uint64_t packedGroups = 0;
};

} // namespace lumetra::parquet
