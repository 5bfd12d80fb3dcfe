#pragma once

#include "LumetraCore/TableFormat.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumetra {

// Reports files converted so far out of all, and the source about to be converted.
using BatchProgress = std::function<void(std::size_t filesDone, std::size_t fileCount,
                                         const std::filesystem::path& nextSource)>;

// Converts every source, one table at a time, into a new folder "Converted XXXXXXXX" inside
// destination, as "001-<base name>.<extension>", "002-…", …, and returns that folder. The first
// failure stops the run, removes the folder with all it holds, and is thrown as a sentence
// naming the file it concerns.
std::filesystem::path convertBatch(const std::vector<std::filesystem::path>& sources,
                                   const std::filesystem::path& destination, TableFormat format,
                                   const BatchProgress& progress = {});

// "%03d-" + the source's name without its last extension + "." + the format's extension.
std::string batchFileName(std::size_t position, const std::filesystem::path& source, TableFormat format);

// "Exported <n> files as <FORMAT>."
std::string batchSuccessMessage(std::size_t fileCount, TableFormat format);

} // namespace lumetra
