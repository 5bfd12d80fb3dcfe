#pragma once

#include "tools/SourceWriter.h"

#include <filesystem>

namespace lumetra::tools {

// The benchmark's table (and the end-to-end test's long export): 10 doubles, 5 labelled 32-bit
// integers and 5 strings of about nine characters per row, the same values in every format.
void writeLargeFile(const std::filesystem::path& path, SourceKind kind, long rowCount);

} // namespace lumetra::tools
