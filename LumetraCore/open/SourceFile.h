#pragma once

#include "LumetraCore/model/FileIdentity.h"
#include "OrvoKit/FileHandle.h"

#include <filesystem>
#include <string>

namespace lumetra {

// Opens a regular file for reading, and nothing else: opening a FIFO would block until a writer
// comes, and a device is no data file. Sets identity to the file opened. Throws SystemError, or
// OrvoError "Cannot open “name”: it is not a regular file.".
orvo::FileHandle openRegularFile(const std::filesystem::path& path, FileIdentity& identity);

// As many of the file's first bytes as the format sniffer looks at (fewer for a short file).
std::string readFirstBytes(const orvo::FileHandle& file, const std::filesystem::path& path);

} // namespace lumetra
