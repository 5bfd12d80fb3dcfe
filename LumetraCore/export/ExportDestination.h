#pragma once

#include "LumetraCore/model/FileIdentity.h"

#include <filesystem>
#include <optional>

namespace lumetra {

// The regular file an export to `destination` replaces, decided before anything is written:
// through symbolic links to the file they point to (the link stays a link), a new file when
// none is there. Throws OrvoError with a sentence naming the destination when it is the file
// being converted (same device and inode, through any path or hard link), exists and is not
// a regular file (a device, FIFO or socket would be replaced by a plain file), or its folder is
// missing.
std::filesystem::path resolveExportDestination(const std::filesystem::path& destination,
                                               const std::optional<FileIdentity>& source);

} // namespace lumetra
