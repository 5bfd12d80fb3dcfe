#pragma once

#include <cstdint>

namespace lumetra::helper {

// Whether a SAS transport file ends inside a row. Its records are 80 bytes, and a file cut at a
// record's end inside its rows reads, to ReadStat, as one of fewer rows: the bytes after the last
// whole row are then part of the next row, where a whole file has only the blanks that pad its
// last record (or the next member's header). rowBytes: the bytes of one row; rows: those read.
bool transportEndsInsideARow(int descriptor, std::uint64_t rowBytes, std::uint64_t rows);

} // namespace lumetra::helper
