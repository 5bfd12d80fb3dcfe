#pragma once

#include "tools/SourceWriter.h"

#include <filesystem>

namespace lumetra::bench {

// The benchmark's table: 10 doubles, 5 labelled 32-bit integers and 5 strings of about nine
// characters per row, the same values in every format.
void writeLargeFile(const std::filesystem::path& path, tools::SourceKind kind, long rowCount);

} // namespace lumetra::bench
