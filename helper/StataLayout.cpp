/*
 * Locates the records and long texts of a Stata 117–119 file with positioned reads, and works out
 * new keys for those texts where the file calls for them. longTextKeyRewrites drives the rest:
 * readStataLayout turns the header and map into offsets, readLongTextKeys walks the long texts
 * with them, and one cell then shows which reference layout the file uses. A new key comes from
 * encoding the old one in one layout and decoding the bytes in the other. Nothing is written to
 * the descriptor, and its file position stays put because pread takes its own offset.
 */
#include "helper/StataLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace lumetra::helper {

namespace {

// Everything up to the last map entry must lie within these first bytes, or readStataLayout gives
// up.
constexpr std::size_t headerWindow = 4096;

// Widths of the storage types of formats 117–119 ("str1"…"str2045" are their own width).
constexpr std::uint16_t strlType = 32768;
// A code that is not listed, such as 0 or 2046, gives nothing: one unknown width would shift the
// offset of every later column.
std::optional<std::uint64_t> typeWidth(std::uint16_t type) {
    if (type >= 1 && type <= 2045) {
        return type;
    }
    switch (type) {
    case strlType:
        return 8;
    case 65526:
        return 8; // double
    case 65527:
        return 4; // float
    case 65528:
        return 4; // long
    case 65529:
        return 2; // int
    case 65530:
        return 1; // byte
    default:
        return std::nullopt;
    }
}

// All or nothing: pread may return fewer bytes than asked, so the loop asks for the rest at the
// advanced offset. An error, or the end of the file before length bytes, gives false and may leave
// the buffer partly filled.
bool readAt(int descriptor, void* into, std::size_t length, std::uint64_t offset) {
    std::size_t filled = 0;
    while (filled < length) {
        ssize_t count = ::pread(descriptor, static_cast<char*>(into) + filled, length - filled,
                                static_cast<off_t>(offset + filled));
        if (count <= 0) {
            return false;
        }
        filled += static_cast<std::size_t>(count);
    }
    return true;
}

// Builds the value byte by byte, so neither the machine's byte order nor the alignment of the
// bytes matters. The bytes 01 02 as a 16-bit number are 258 big-endian and 513 little-endian.
template <typename T> T number(const unsigned char* bytes, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t shift = bigEndian ? 8 * (sizeof(T) - 1 - i) : 8 * i;
        value |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    return static_cast<T>(value);
}

// The inverse of number(), with the same shifts. It writes exactly sizeof(T) bytes, so T has to be
// the width of the field in the file.
template <typename T> void putNumber(std::uint8_t* bytes, T value, bool bigEndian) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t shift = bigEndian ? 8 * (sizeof(T) - 1 - i) : 8 * i;
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift);
    }
}

// The bytes right after a tag in the header window.
std::optional<std::size_t> after(std::string_view window, std::string_view tag) {
    std::size_t at = window.find(tag);
    return at == std::string_view::npos ? std::nullopt : std::optional(at + tag.size());
}

// Confirms that a map offset really points at its section before the bytes behind it are
// interpreted; a short read counts as a mismatch.
bool expectTag(int descriptor, std::uint64_t offset, std::string_view tag) {
    std::string found(tag.size(), '\0');
    return readAt(descriptor, found.data(), found.size(), offset) && found == tag;
}

} // namespace

// The result is an image of the cell's eight bytes, not a number to compute with. A value too wide
// for its field loses its high bytes: variable 65536 in 2 bytes becomes 0.
std::uint64_t encodeReference(std::uint32_t variable, std::uint64_t observation, int variableBytes,
                              bool bigEndian) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Little-endian: the variable's bytes first, lowest first; big-endian: mirrored fields.
        const bool inVariable = i < variableBytes;
        const int position = inVariable ? i : i - variableBytes;
        const int width = inVariable ? variableBytes : 8 - variableBytes;
        const std::uint64_t field = inVariable ? variable : observation;
        // With 3 variable bytes, i = 4 is byte 1 of the 5-byte observation: the shift is 8
        // little-endian and 24 big-endian.
        const int shift = 8 * (bigEndian ? width - 1 - position : position);
        bytes[i] = static_cast<std::uint8_t>(field >> shift);
    }
    std::uint64_t packed;
    std::memcpy(&packed, bytes, 8);
    return packed;
}

// Undoes encodeReference when given the same split and byte order. Another split gives another
// key: little-endian 01 00 00 01 00 00 00 00 is variable 1, observation 1 as 3 and 5 bytes, but
// variable 1, observation 256 as 2 and 6.
std::pair<std::uint32_t, std::uint64_t> decodeReference(std::uint64_t packed, int variableBytes,
                                                        bool bigEndian) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &packed, 8);
    std::uint64_t fields[2] = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const bool inVariable = i < variableBytes;
        const int position = inVariable ? i : i - variableBytes;
        const int width = inVariable ? variableBytes : 8 - variableBytes;
        const int shift = 8 * (bigEndian ? width - 1 - position : position);
        fields[inVariable ? 0 : 1] |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    return {static_cast<std::uint32_t>(fields[0]), fields[1]};
}

std::optional<StataLayout> readStataLayout(int descriptor) {
    std::string window(headerWindow, '\0');
    const ssize_t count = ::pread(descriptor, window.data(), window.size(), 0);
    if (count <= 0) {
        return std::nullopt;
    }
    // A short file fills only part of the window; cutting it to what arrived makes the bounds
    // checks below measure real bytes.
    window.resize(static_cast<std::size_t>(count));
    const auto release = after(window, "<release>");
    const auto byteOrder = after(window, "<byteorder>");
    const auto variables = after(window, "<K>");
    const auto observations = after(window, "<N>");
    const auto map = after(window, "<map>");
    if (!release || !byteOrder || !variables || !observations || !map ||
        *release + 3 > window.size() || *byteOrder + 3 > window.size() ||
        *map + 14 * 8 > window.size()) {
        return std::nullopt;
    }
    StataLayout layout;
    // atoi gives 0 for text that is no number, which the range check then refuses.
    layout.release = std::atoi(window.substr(*release, 3).c_str());
    if (layout.release < 117 || layout.release > 119) {
        return std::nullopt;
    }
    layout.bigEndian = window.compare(*byteOrder, 3, "MSF") == 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
    // The counts differ in width by release, so their bounds can be checked only now that the
    // release is known.
    const std::size_t variableCountBytes = layout.release == 119 ? 4 : 2;
    const std::size_t observationCountBytes = layout.release == 117 ? 4 : 8;
    if (*variables + variableCountBytes > window.size() ||
        *observations + observationCountBytes > window.size()) {
        return std::nullopt;
    }
    layout.variableCount = variableCountBytes == 4
                               ? number<std::uint32_t>(bytes + *variables, layout.bigEndian)
                               : number<std::uint16_t>(bytes + *variables, layout.bigEndian);
    layout.observationCount = observationCountBytes == 8
                                  ? number<std::uint64_t>(bytes + *observations, layout.bigEndian)
                                  : number<std::uint32_t>(bytes + *observations, layout.bigEndian);
    // Of the 14 entries, 2 leads to the variable types, 9 to the data and 10 to the long texts; 11
    // is where the long texts end.
    std::array<std::uint64_t, 14> offsets{};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        offsets[i] = number<std::uint64_t>(bytes + *map + 8 * i, layout.bigEndian);
    }
    constexpr std::string_view typesTag = "<variable_types>";
    // The limit on the count keeps the type list below at 2 MiB or less, whatever number the
    // header holds.
    if (layout.variableCount > (1u << 20) || !expectTag(descriptor, offsets[2], typesTag)) {
        return std::nullopt;
    }
    std::vector<unsigned char> types(layout.variableCount * 2);
    if (!readAt(descriptor, types.data(), types.size(), offsets[2] + typesTag.size())) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < layout.variableCount; ++i) {
        const auto type = number<std::uint16_t>(types.data() + 2 * i, layout.bigEndian);
        const auto width = typeWidth(type);
        if (!width) {
            return std::nullopt;
        }
        // The offset is taken before the width is added: types 65526, 5 and 32768 give offsets 0,
        // 8 and 13 and a record of 21 bytes.
        layout.columnOffsets.push_back(layout.recordLength);
        layout.isStrl.push_back(type == strlType);
        layout.recordLength += *width;
    }
    constexpr std::string_view dataTag = "<data>";
    constexpr std::string_view longTextsTag = "<strls>";
    if (!expectTag(descriptor, offsets[9], dataTag) ||
        !expectTag(descriptor, offsets[10], longTextsTag)) {
        return std::nullopt;
    }
    layout.firstRecord = offsets[9] + dataTag.size();
    layout.firstLongText = offsets[10] + longTextsTag.size();
    layout.longTextsEnd = offsets[11];
    return layout;
}

// Hops from entry to entry, and ends at the section's end, at a failed read or at the first bytes
// that are not "GSO". The keys found until then are returned, in file order.
std::vector<LongTextKey> readLongTextKeys(int descriptor, const StataLayout& layout) {
    // "GSO", variable (4), observation (8 from format 118 on, else 4), type (1), length (4), text.
    const std::size_t observationBytes = layout.release >= 118 ? 8 : 4;
    std::vector<LongTextKey> keys;
    std::uint64_t at = layout.firstLongText;
    unsigned char header[3 + 4 + 8 + 1 + 4];
    const std::size_t headerLength = 3 + 4 + observationBytes + 1 + 4;
    while (at + headerLength <= layout.longTextsEnd &&
           readAt(descriptor, header, headerLength, at) && std::memcmp(header, "GSO", 3) == 0) {
        LongTextKey key{at + 3, number<std::uint32_t>(header + 3, layout.bigEndian),
                        observationBytes == 8
                            ? number<std::uint64_t>(header + 7, layout.bigEndian)
                            : number<std::uint32_t>(header + 7, layout.bigEndian)};
        keys.push_back(key);
        // The length sits at byte 16 of a 20-byte header, or at byte 12 of a 16-byte one in format
        // 117. An entry at 1000 with 6 bytes of text in format 119 puts the next at 1026.
        const auto length =
            number<std::uint32_t>(header + 3 + 4 + observationBytes + 1, layout.bigEndian);
        at += headerLength + length;
    }
    return keys;
}

std::vector<KeyRewrite> longTextKeyRewrites(int descriptor) {
    const auto layout = readStataLayout(descriptor);
    if (!layout || layout->release != 119) {
        return {};
    }
    const auto keys = readLongTextKeys(descriptor, *layout);
    if (keys.empty()) {
        return {};
    }
    // A text's key names the cell it was first stored from: read that cell and see which
    // layout spells the key.
    const LongTextKey& first = keys.front();
    // Both numbers count from 1, so zero must be ruled out before the subtractions here and below;
    // the upper limits keep the column index and the record inside the table.
    if (first.variable == 0 || first.variable > layout->variableCount || first.observation == 0 ||
        first.observation > layout->observationCount || !layout->isStrl[first.variable - 1]) {
        return {};
    }
    std::uint64_t cell = 0;
    // The cell is read raw, without a byte-order conversion, because decodeReference expects the
    // bytes as they lie in the file.
    if (!readAt(descriptor, &cell, 8,
                layout->firstRecord + (first.observation - 1) * layout->recordLength +
                    layout->columnOffsets[first.variable - 1])) {
        return {};
    }
    // The cell has to spell the key as 3 and 5 bytes and must not spell it as 2 and 6. This one
    // cell decides for the whole file.
    if (decodeReference(cell, 3, layout->bigEndian) !=
            std::pair(first.variable, first.observation) ||
        decodeReference(cell, 2, layout->bigEndian) ==
            std::pair(first.variable, first.observation)) {
        return {};
    }
    std::vector<KeyRewrite> rewrites;
    for (const LongTextKey& key : keys) {
        // The key ReadStat computes from the cell's bytes read as 2 and 6.
        const auto [variable, observation] =
            decodeReference(encodeReference(key.variable, key.observation, 3, layout->bigEndian), 2,
                            layout->bigEndian);
        // Variable 1, observation 1 becomes variable 1, observation 256 in a little-endian file,
        // and variable 0, observation 2^40 + 1 in a big-endian one.
        KeyRewrite rewrite{key.headerOffset, {}};
        putNumber<std::uint32_t>(rewrite.bytes, variable, layout->bigEndian);
        putNumber<std::uint64_t>(rewrite.bytes + 4, observation, layout->bigEndian);
        rewrites.push_back(rewrite);
    }
    return rewrites;
}

} // namespace lumetra::helper
