#pragma once

#include "LumetraCore/export/TableFormat.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumetra::cli {

// The format named by --to, else the one the output's extension names ("csv" … "dta", in any
// case). Throws UsageError when neither tells, or when they name different formats.
TableFormat outputFormat(const std::filesystem::path& output,
                         const std::optional<std::string>& requested);

} // namespace lumetra::cli
