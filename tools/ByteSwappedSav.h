#pragma once

#include <string>
#include <string_view>

namespace lumetra::tools {

// The same SPSS system file in the other byte order: every number of its header, its records
// and its rows (plain or bytecode-compressed) swapped, its texts as they are. SPSS on big-endian
// machines wrote such files; ReadStat's writer only writes the machine's order. Throws
// std::runtime_error for a file of a shape it does not know.
std::string byteSwappedSav(std::string_view file);

} // namespace lumetra::tools
