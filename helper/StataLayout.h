#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lumetra::helper {

// Where things are in a Stata 117–119 file: just enough of its header and map to find a cell
// and the long texts (strL), read with positioned reads from a descriptor. Not a parser of the
// rows: ReadStat does that.
struct StataLayout {
    int release = 0;
    bool bigEndian = false;
    std::uint64_t variableCount = 0;
    std::uint64_t observationCount = 0;
    std::uint64_t recordLength = 0;
    // The offset of each column within a record, and whether it holds strL references.
    std::vector<std::uint64_t> columnOffsets;
    std::vector<bool> isStrl;
    // The first byte of the first record, and of the first "GSO" in the strL section.
    std::uint64_t firstRecord = 0;
    std::uint64_t firstLongText = 0;
    std::uint64_t longTextsEnd = 0;
};

// The layout of the file, or nothing when it is no Stata 117–119 file this can make sense of.
std::optional<StataLayout> readStataLayout(int descriptor);

// A long text's key (variable, observation) as its header stores it, at a file offset.
struct LongTextKey {
    std::uint64_t headerOffset; // of the 4-byte variable number; the 8-byte observation follows
    std::uint32_t variable;
    std::uint64_t observation;
};
std::vector<LongTextKey> readLongTextKeys(int descriptor, const StataLayout& layout);

// The 12 bytes that must replace each long text's key in a format 119 file whose cells use
// Stata's own reference layout (variable in 3 bytes, observation in 5), so that ReadStat 1.1.8,
// which reads every reference of 118 and 119 as 2 and 6 bytes, finds each text under the key it
// computes. Nothing for files whose cells already use the 2-and-6 layout (ReadStat's own writer
// makes 119 files so) or that hold no long texts.
struct KeyRewrite {
    std::uint64_t offset;
    std::uint8_t bytes[12];
};
std::vector<KeyRewrite> longTextKeyRewrites(int descriptor);

// The reference of a cell in each layout, as the bytes of the file's byte order.
std::uint64_t encodeReference(std::uint32_t variable, std::uint64_t observation, int variableBytes,
                              bool bigEndian);
std::pair<std::uint32_t, std::uint64_t> decodeReference(std::uint64_t bytes, int variableBytes,
                                                        bool bigEndian);

} // namespace lumetra::helper
