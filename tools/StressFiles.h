#pragma once

#include <filesystem>

namespace lumetra::tools {

// Files shaped like the hardest real ones, for the window's benchmark and for trying the programs
// by hand (lumetra-fixtures --wide, --labels).

// `variables` numeric variables named v1, v2, … labelled "Question N", `rows` rows.
void writeWideFile(const std::filesystem::path& path, int variables, int rows);

// One variable carrying a label set of `labels` entries (as some national surveys' occupation
// or place codes do), beside two plain ones.
void writeLabelsFile(const std::filesystem::path& path, int labels, int rows);

} // namespace lumetra::tools
