#include "tools/ByteSwappedSav.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lumetra::tools {

namespace {

class Swapper {
public:
    explicit Swapper(std::string_view file) : out(file) {}

    std::int32_t int32At(std::size_t at) const {
        need(at + 4);
        std::int32_t value;
        std::memcpy(&value, out.data() + at, 4);
        return value;
    }
    // Reverses the bytes of the element of `width` bytes at `at`; returns its value as read
    // before (in the file's order, for the lengths and types that steer the walk).
    std::int32_t swap(std::size_t at, std::size_t width) {
        need(at + width);
        const std::int32_t before = width == 4 ? int32At(at) : 0;
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at),
                     out.begin() + static_cast<std::ptrdiff_t>(at + width));
        return before;
    }
    void need(std::size_t end) const {
        if (end > out.size()) {
            throw std::runtime_error("the file ends inside a record");
        }
    }

    std::string out;
};

// Record 21 (labels: a name, a width, labels of a value and a label each with its length) or 22
// (missing values: a name, a count byte, a value length, the values), entry by entry.
void swapLongTextRecord(Swapper& s, std::size_t at, std::size_t end, bool labels) {
    const auto length = [&](std::size_t& where) {
        const auto value = static_cast<std::size_t>(s.swap(where, 4));
        where += 4;
        return value;
    };
    while (at < end) {
        at += length(at); // the variable's name
        if (labels) {
            length(at); // its width
            const std::size_t count = length(at);
            for (std::size_t i = 0; i < count; ++i) {
                at += length(at); // the value
                at += length(at); // its label
            }
        } else {
            s.need(at + 1);
            const auto count = static_cast<unsigned char>(s.out[at]);
            at += 1;
            at += length(at) * count;
        }
    }
}

} // namespace

std::string byteSwappedSav(std::string_view file) {
    Swapper s(file);
    if (file.substr(0, 4) != "$FL2") {
        throw std::runtime_error("not an SPSS system file with bytecode or no compression");
    }
    const std::int32_t compression = s.int32At(72);
    if (compression != 0 && compression != 1) {
        throw std::runtime_error("a compression other than bytecode");
    }
    for (const std::size_t at : {64, 68, 72, 76, 80}) {
        s.swap(at, 4);
    }
    s.swap(84, 8); // the compression bias
    // Each 8-byte slot of a row: whether it holds a number (swapped) or text (kept).
    std::vector<bool> numericSlots;
    std::size_t at = 176;
    for (bool dictionary = true; dictionary;) {
        const std::int32_t type = s.swap(at, 4);
        at += 4;
        switch (type) {
        case 2: {
            const std::int32_t width = s.swap(at, 4);
            const std::int32_t hasLabel = s.swap(at + 4, 4);
            const std::int32_t missing = s.swap(at + 8, 4);
            s.swap(at + 12, 4); // print format
            s.swap(at + 16, 4); // write format
            at += 28;           // and the short name
            if (width != -1) {
                numericSlots.push_back(width == 0);
            } else {
                numericSlots.push_back(false); // a long text's continuation
            }
            if (hasLabel != 0) {
                const std::int32_t length = s.swap(at, 4);
                at += 4 + static_cast<std::size_t>((length + 3) / 4 * 4);
            }
            for (std::int32_t i = 0; i < std::abs(missing); ++i) {
                if (width == 0) {
                    s.swap(at, 8);
                }
                at += 8;
            }
            break;
        }
        case 3: {
            // The values' kind is told by the variables the next record names.
            const std::int32_t count = s.swap(at, 4);
            at += 4;
            std::vector<std::size_t> values;
            for (std::int32_t i = 0; i < count; ++i) {
                values.push_back(at);
                s.need(at + 9);
                const auto length = static_cast<unsigned char>(s.out[at + 8]);
                at += 8 + static_cast<std::size_t>((length + 1 + 7) / 8 * 8);
            }
            if (s.swap(at, 4) != 4) {
                throw std::runtime_error("value labels without their variables");
            }
            const std::int32_t variables = s.swap(at + 4, 4);
            bool numeric = true;
            for (std::int32_t i = 0; i < variables; ++i) {
                const std::int32_t index = s.swap(at + 8 + static_cast<std::size_t>(i) * 4, 4);
                numeric = index >= 1 && static_cast<std::size_t>(index) <= numericSlots.size() &&
                          numericSlots[static_cast<std::size_t>(index - 1)];
            }
            at += 8 + static_cast<std::size_t>(variables) * 4;
            if (numeric) {
                for (const std::size_t value : values) {
                    s.swap(value, 8);
                }
            }
            break;
        }
        case 6: {
            const std::int32_t lines = s.swap(at, 4);
            at += 4 + static_cast<std::size_t>(lines) * 80;
            break;
        }
        case 7: {
            const std::int32_t subtype = s.swap(at, 4);
            const std::int32_t size = s.swap(at + 4, 4);
            const std::int32_t count = s.swap(at + 8, 4);
            at += 12;
            const std::size_t data = at;
            const std::size_t end =
                at + static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
            if (subtype == 21 || subtype == 22) {
                // Bytes, but lengths and counts among them: long texts' value labels and
                // missing values.
                swapLongTextRecord(s, at, end, subtype == 21);
                at = end;
                break;
            }
            for (std::int32_t i = 0; i < count; ++i) {
                if (size == 4 || size == 8) {
                    s.swap(at, static_cast<std::size_t>(size));
                }
                at += static_cast<std::size_t>(size);
            }
            // The machine's integer record says its byte order too: 1, big-endian.
            if (subtype == 3 && size == 4 && count == 8) {
                const char bigEndianOne[4] = {0, 0, 0, 1};
                std::memcpy(s.out.data() + data + 6 * 4, bigEndianOne, 4);
            }
            break;
        }
        case 999:
            s.swap(at, 4);
            at += 4;
            dictionary = false;
            break;
        default:
            throw std::runtime_error("a record of an unknown type");
        }
    }
    if (numericSlots.empty()) {
        return std::move(s.out);
    }
    std::size_t slot = 0;
    if (compression == 0) {
        for (; at + 8 <= s.out.size(); at += 8) {
            if (numericSlots[slot]) {
                s.swap(at, 8);
            }
            slot = (slot + 1) % numericSlots.size();
        }
        return std::move(s.out);
    }
    // Bytecode: eight codes, then the raw values that code 253 points to, in their order.
    while (at + 8 <= s.out.size()) {
        const std::size_t codes = at;
        at += 8;
        for (std::size_t i = 0; i < 8; ++i) {
            const auto code = static_cast<unsigned char>(s.out[codes + i]);
            if (code == 252) {
                return std::move(s.out);
            }
            if (code == 253) {
                if (numericSlots[slot]) {
                    s.swap(at, 8);
                }
                at += 8;
            }
            if (code != 0) {
                slot = (slot + 1) % numericSlots.size();
            }
        }
    }
    return std::move(s.out);
}

} // namespace lumetra::tools
