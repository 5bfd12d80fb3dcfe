#pragma once

#include "LumetraCore/model/FileIdentity.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace lumetra {

// The regular file an export to `destination` replaces, decided before anything is written:
// through symbolic links to the file they point to (the link stays a link), a new file when
// none is there. Throws OrvoError with a sentence naming the destination when it is the file
// being converted (same device and inode, through any path or hard link), exists and is not
// a regular file (a device, FIFO or socket would be replaced by a plain file), or its folder is
// missing.
std::filesystem::path resolveExportDestination(const std::filesystem::path& destination,
                                               const std::optional<FileIdentity>& source);

// Writes bytes as every export is written: the destination resolved first, the file staged in
// the temporary folder, then put in place in one atomic step; a failure leaves the destination
// as it was. Throws SystemError naming the destination.
void writeWholeFile(const std::filesystem::path& destination, std::string_view bytes);

} // namespace lumetra
