#pragma once

#include "helper/StataLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumetra::helper {

// The 256-byte character table of an SPSS portable file (.por): the byte that stands for each
// character of the portable character set, and where in the file that byte lies (the file is
// lines of 80 characters, ended by CR LF or LF, a short line padded with spaces that are not in
// the file: -1 there).
struct PortableTable {
    std::array<std::uint8_t, 256> bytes{};
    std::array<std::int64_t, 256> offsets{};
    // The file's first bytes, the table among them.
    std::vector<std::uint8_t> fileStart;
};

// Nothing for a file too short to hold the table.
std::optional<PortableTable> readPortableTable(int descriptor);

// A writer may give one byte several places in the table: PSPP writes the digits and '-', '(',
// ')' again where the superscripts and other signs it cannot write stand, '$' where '#' stands.
// ReadStat 1.1.8 lets the last place win, so PSPP's digits read as superscripts and no number
// of such a file parses ("the file is damaged"). The first place is the character meant: these
// rewrites give every later place the byte of position 64 (zero), whose meaning ReadStat sets
// last. Nothing for a table without such repeats.
std::vector<KeyRewrite> portableTableRewrites(const PortableTable& table);

} // namespace lumetra::helper
