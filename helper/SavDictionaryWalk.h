#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumetra::helper {

// The bytes of an SPSS system file before its first dictionary record.
inline constexpr std::uint64_t savHeaderSize = 176;

inline std::uint64_t roundedUp(std::uint64_t count, std::uint64_t unit) {
    return (count + unit - 1) / unit * unit;
}

// Reads the records of a dictionary held in memory (the file from its first byte), from just past
// the header: the walk's reader for a dictionary being written.
class DictionaryInMemory {
public:
    explicit DictionaryInMemory(const std::string& file) : text(file) {}

    bool number(std::int32_t& value) { return bytes(&value, 4); }
    bool bytes(void* out, std::size_t count) {
        if (text.size() < at + count) {
            return false;
        }
        std::memcpy(out, text.data() + at, count);
        at += count;
        return true;
    }
    bool skip(std::uint64_t count) {
        if (text.size() < at + count) {
            return false;
        }
        at += count;
        return true;
    }
    std::uint64_t offset() const { return at; }

private:
    const std::string& text;
    std::uint64_t at = savHeaderSize;
};

// Walks the records of an SPSS dictionary, from the reader's position just past the header to
// the end of record type 999, telling the visitor of each variable record (its type: 0 a
// number, a text's width, -1 a continuation; and where its 8-byte name is) and of each
// extension record (type 7: where it starts and ends, its subtype). Returns false for anything
// out of shape.
//
// Reader: bool number(std::int32_t&), bool bytes(void*, size), bool skip(count), offset().
// Visitor: variable(std::int32_t type, std::uint64_t nameOffset),
//          extension(std::uint64_t start, std::uint64_t end, std::int32_t subtype).
template <typename Reader, typename Visitor> bool walkSavDictionary(Reader& file, Visitor&& visit) {
    for (;;) {
        const std::uint64_t start = file.offset();
        std::int32_t type = 0;
        if (!file.number(type)) {
            return false;
        }
        switch (type) {
        case 2: { // a variable: type, label flag, missing count, print, write, name[8]
            std::int32_t fields[5];
            for (std::int32_t& field : fields) {
                if (!file.number(field)) {
                    return false;
                }
            }
            visit.variable(fields[0], file.offset());
            if (!file.skip(8)) {
                return false;
            }
            if (fields[1] == 1) {
                std::int32_t labelLength = 0;
                if (!file.number(labelLength) || labelLength < 0 ||
                    !file.skip(roundedUp(static_cast<std::uint64_t>(labelLength), 4))) {
                    return false;
                }
            }
            const std::int32_t missing = fields[2];
            if (missing < -3 || missing > 3 ||
                !file.skip(8u * static_cast<unsigned>(std::abs(missing)))) {
                return false;
            }
            break;
        }
        case 3: { // value labels: count, then value[8], length byte, label padded to 8
            std::int32_t count = 0;
            if (!file.number(count) || count < 0) {
                return false;
            }
            for (std::int32_t i = 0; i < count; ++i) {
                std::uint8_t length = 0;
                if (!file.skip(8) || !file.bytes(&length, 1) ||
                    !file.skip(roundedUp(1u + length, 8) - 1)) {
                    return false;
                }
            }
            break;
        }
        case 4:   // the variables the labels belong to
        case 6: { // document lines of 80 bytes
            std::int32_t count = 0;
            if (!file.number(count) || count < 0 ||
                !file.skip((type == 4 ? 4u : 80u) * static_cast<std::uint64_t>(count))) {
                return false;
            }
            break;
        }
        case 7: { // an extension: subtype, element size, count
            std::int32_t subtype = 0;
            std::int32_t size = 0;
            std::int32_t count = 0;
            if (!file.number(subtype) || !file.number(size) || !file.number(count) || size < 0 ||
                count < 0 ||
                !file.skip(static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(count))) {
                return false;
            }
            visit.extension(start, file.offset(), subtype);
            break;
        }
        case 999:
            return file.skip(4);
        default:
            return false;
        }
    }
}

} // namespace lumetra::helper
