#pragma once

#include <cstdint>

namespace lumetra::helper {

// ReadStat converts a file's texts to UTF-8 with iconv and refuses the whole file at the first
// byte that is no character in the file's encoding (a windows-1252 file with a stray 0x81, a
// file whose declared encoding is simply wrong). The helper program replaces iconv for
// ReadStat: such a byte becomes U+FFFD and the conversion goes on, so that one bad byte costs
// one character and not the file. This counts the bytes replaced so far in this process.
std::uint64_t lenientConversionReplacements();

} // namespace lumetra::helper
