#include "LumetraCore/parquet/RleHybridEncoder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace lumetra::parquet {
namespace {

// A reader of the hybrid as the format describes it, apart from the writer: a ULEB128 header
// whose low bit tells a bit-packed run (groups of eight values, least significant bit first)
// from a repeated one (a count, then the value in whole bytes). The count of values is known to
// the reader, as a page's header gives it.
std::vector<std::uint32_t> decode(const std::string& bytes, int width, std::size_t count) {
    std::vector<std::uint32_t> values;
    std::size_t at = 0;
    const auto byteAt = [&]() -> std::uint8_t {
        if (at >= bytes.size()) {
            throw std::runtime_error("the encoding ends inside a run");
        }
        return static_cast<std::uint8_t>(bytes[at++]);
    };
    while (values.size() < count) {
        std::uint64_t header = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = byteAt();
            header |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        if ((header & 1) == 1) {
            const std::uint64_t groups = header >> 1;
            std::uint64_t bits = 0;
            int held = 0;
            for (std::uint64_t i = 0; i < groups * 8; ++i) {
                while (held < width) {
                    bits |= static_cast<std::uint64_t>(byteAt()) << held;
                    held += 8;
                }
                const std::uint64_t mask = width == 32 ? 0xFFFFFFFFull : (1ull << width) - 1;
                if (values.size() < count) {
                    values.push_back(static_cast<std::uint32_t>(bits & mask));
                }
                bits >>= width;
                held -= width;
            }
        } else {
            const std::uint64_t repeated = header >> 1;
            std::uint32_t value = 0;
            for (int shift = 0; shift < width; shift += 8) {
                value |= static_cast<std::uint32_t>(byteAt()) << shift;
            }
            values.insert(values.end(), repeated, value);
        }
    }
    EXPECT_EQ(at, bytes.size()) << "bytes after the last value";
    return values;
}

std::string encode(const std::vector<std::uint32_t>& values, int width) {
    RleHybridEncoder encoder(width);
    for (const std::uint32_t value : values) {
        encoder.add(value);
    }
    std::string out;
    encoder.finishInto(out);
    return out;
}

// The format's own examples, to the byte: 0 to 7 packed at three bits, and a long run.
TEST(RleHybrid, TheFormatsExamplesToTheByte) {
    EXPECT_EQ(encode({0, 1, 2, 3, 4, 5, 6, 7}, 3), std::string("\x03\x88\xC6\xFA", 4));
    EXPECT_EQ(encode(std::vector<std::uint32_t>(100, 4), 3), std::string("\xC8\x01\x04", 3));
    // A run's value takes whole bytes: four of them at 32 bits, one at 1 bit.
    EXPECT_EQ(encode(std::vector<std::uint32_t>(8, 0xA1B2C3D4u), 32),
              std::string("\x10\xD4\xC3\xB2\xA1", 5));
    EXPECT_EQ(encode(std::vector<std::uint32_t>(8, 1), 1), std::string("\x10\x01", 2));
    // Fewer than eight different values: one group, padded with zeros.
    EXPECT_EQ(encode({1, 0, 1}, 1), std::string("\x03\x05", 2));
    EXPECT_EQ(encode({}, 5), "");
}

// At every width, every shape of sequence reads back as written: runs, packed groups, runs
// between groups, a short tail of one value or of several, values at the width's largest.
TEST(RleHybrid, EveryWidthReadsBackWhatWasWritten) {
    std::mt19937 random(20270104);
    for (int width = 1; width <= 32; ++width) {
        const std::uint32_t largest = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        std::uniform_int_distribution<std::uint32_t> any(0, largest);
        std::vector<std::vector<std::uint32_t>> shapes;
        shapes.push_back(std::vector<std::uint32_t>(1000, largest));
        std::vector<std::uint32_t> mixed;
        for (int part = 0; part < 40; ++part) {
            const int length = static_cast<int>(random() % 30) + 1;
            const bool repeated = random() % 2 == 0;
            const std::uint32_t value = any(random);
            for (int i = 0; i < length; ++i) {
                mixed.push_back(repeated ? value : any(random));
            }
        }
        shapes.push_back(mixed);
        for (std::size_t tail = 1; tail < 8; ++tail) {
            std::vector<std::uint32_t> withTail(16, largest);
            for (std::size_t i = 0; i < tail; ++i) {
                withTail.push_back(static_cast<std::uint32_t>(i) & largest);
            }
            shapes.push_back(withTail);
        }
        for (const auto& values : shapes) {
            EXPECT_EQ(decode(encode(values, width), width, values.size()), values)
                << "width " << width << ", " << values.size() << " values";
        }
    }
}

} // namespace
} // namespace lumetra::parquet
