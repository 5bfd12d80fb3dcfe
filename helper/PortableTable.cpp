#include "helper/PortableTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumetra::helper {

namespace {

constexpr std::size_t lineLength = 80;
// Five 40-byte vanity lines come before the table.
constexpr std::size_t tableStart = 200;
// The digits start the meaningful part of the table; the places before stand for control
// characters, which no file uses.
constexpr std::size_t firstCharacter = 64;
// The table ends by 456 characters; with a line end after every 80 and short lines, a few
// hundred more bytes of file hold it.
constexpr std::size_t bytesToRead = 1024;

} // namespace

std::optional<PortableTable> readPortableTable(int descriptor) {
    PortableTable table;
    std::vector<std::uint8_t>& head = table.fileStart;
    head.resize(bytesToRead);
    ssize_t got;
    do {
        got = ::pread(descriptor, head.data(), head.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return std::nullopt;
    }
    head.resize(static_cast<std::size_t>(got));
    std::size_t logical = 0; // the character's place, as a reader pads the lines
    std::size_t column = 0;  // within the line
    for (std::size_t at = 0; at < static_cast<std::size_t>(got) && logical < tableStart + 256;) {
        const std::uint8_t byte = head[at];
        if (byte == '\r' || byte == '\n') {
            at += byte == '\r' && at + 1 < static_cast<std::size_t>(got) && head[at + 1] == '\n'
                      ? 2
                      : 1;
            // The rest of a short line is spaces that the file does not hold.
            for (; column < lineLength; ++column, ++logical) {
                if (logical >= tableStart && logical < tableStart + 256) {
                    table.bytes[logical - tableStart] = ' ';
                    table.offsets[logical - tableStart] = -1;
                }
            }
            column = 0;
            continue;
        }
        if (column == lineLength) {
            return std::nullopt; // not lines of 80
        }
        if (logical >= tableStart) {
            table.bytes[logical - tableStart] = byte;
            table.offsets[logical - tableStart] = static_cast<std::int64_t>(at);
        }
        ++logical;
        ++column;
        ++at;
    }
    if (logical < tableStart + 256) {
        return std::nullopt;
    }
    return table;
}

std::vector<KeyRewrite> portableTableRewrites(const PortableTable& table) {
    std::array<bool, 256> seen{};
    std::vector<std::pair<std::int64_t, std::uint8_t>> changes;
    for (std::size_t place = firstCharacter; place < 256; ++place) {
        const std::uint8_t byte = table.bytes[place];
        if (seen[byte] && byte != table.bytes[firstCharacter] && table.offsets[place] >= 0) {
            changes.emplace_back(table.offsets[place], table.bytes[firstCharacter]);
        }
        seen[byte] = true;
    }
    // Each rewrite is twelve bytes from its offset: the changed ones, and the file's own bytes
    // around them.
    std::vector<KeyRewrite> rewrites;
    for (std::size_t i = 0; i < changes.size();) {
        const std::int64_t start = changes[i].first;
        KeyRewrite rewrite{static_cast<std::uint64_t>(start), {}};
        for (std::size_t k = 0; k < sizeof rewrite.bytes; ++k) {
            const auto at = static_cast<std::size_t>(start) + k;
            rewrite.bytes[k] = at < table.fileStart.size() ? table.fileStart[at] : std::uint8_t{0};
        }
        while (i < changes.size() &&
               changes[i].first < start + static_cast<std::int64_t>(sizeof rewrite.bytes)) {
            rewrite.bytes[changes[i].first - start] = changes[i].second;
            ++i;
        }
        rewrites.push_back(rewrite);
    }
    return rewrites;
}

} // namespace lumetra::helper
