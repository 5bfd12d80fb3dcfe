/*
 * Gathers values in groups of eight and turns each group into part of a run or into packed bits.
 * At most one of the two is pending at a time: whichever starts first flushes the other, which
 * keeps the values in order in encoded. Only finishInto hands bytes out, and it leaves nothing
 * pending, so the encoder can be used again at the same width.
 */
#include "LumetraCore/parquet/RleHybridEncoder.h"

#include "LumetraCore/parquet/Varint.h"

namespace lumetra::parquet {

void RleHybridEncoder::add(std::uint32_t value) {
    group[inGroup++] = value;
    if (inGroup == 8) {
        flushGroup();
    }
}

void RleHybridEncoder::flushGroup() {
    bool same = true;
    for (int i = 1; i < 8; ++i) {
        same = same && group[i] == group[0];
    }
    inGroup = 0;
    if (same && (runLength == 0 || runValue == group[0])) {
        flushPacked();
        runValue = group[0];
        runLength += 8;
        return;
    }
    flushRun();
    if (same) {
        // Packed groups cannot be pending here: a run was, until the line above flushed it.
        runValue = group[0];
        runLength = 8;
        return;
    }
    // Eight values of `width` bits, least significant bit first.
    std::uint64_t bits = 0;
    // Eight values fill exactly width bytes, so no bits are left over. At width 2 the values 1, 2,
    // 3, 0, 1, 1, 1, 1 become 39 55 in hex.
    int filled = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<std::uint64_t>(group[i]) << filled;
        filled += width;
        while (filled >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            filled -= 8;
        }
    }
    ++packedGroups;
}

void RleHybridEncoder::flushRun() {
    if (runLength == 0) {
        return;
    }
    // An even header marks a run, an odd one packed groups. Twelve fives at width 3 become 18 05
    // in hex: 12 doubled, then the value in as many whole bytes as the width needs.
    appendVarint(encoded, runLength << 1);
    for (int written = 0; written < width; written += 8) {
        encoded += static_cast<char>((runValue >> written) & 0xFF);
    }
    runLength = 0;
}

void RleHybridEncoder::flushPacked() {
    if (packedGroups == 0) {
        return;
    }
    // The header counts groups, not values: one group gives 3.
    appendVarint(encoded, (packedGroups << 1) | 1);
    encoded += packed;
    packed.clear();
    packedGroups = 0;
}

void RleHybridEncoder::finishInto(std::string& out) {
    if (inGroup > 0) {
        // The last values: a run of their own when they are one value, else a packed group
        // padded with zeros, which a reader that knows the count leaves alone.
        bool same = true;
        for (int i = 1; i < inGroup; ++i) {
            same = same && group[i] == group[0];
        }
        if (same) {
            if (runLength > 0 && runValue != group[0]) {
                flushRun();
            }
            flushPacked();
            runValue = group[0];
            runLength += static_cast<std::uint64_t>(inGroup);
            inGroup = 0;
        } else {
            for (int i = inGroup; i < 8; ++i) {
                group[i] = 0;
            }
            // At least two of the values differ, so flushGroup packs this group and never takes it
            // for a run.
            inGroup = 8;
            flushGroup();
        }
    }
    flushRun();
    flushPacked();
    out += encoded;
    encoded.clear();
}

} // namespace lumetra::parquet
