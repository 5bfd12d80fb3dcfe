#pragma once

#include <filesystem>

namespace orvo {

// Puts a copy of source at destination so that destination is never seen partly written: the
// bytes are streamed into a new private file beside the destination, synced, given the
// destination's permissions (or the usual ones for a new file), then renamed over it. On any
// failure the new file is removed and an existing destination is left exactly as it was.
// Throws SystemError naming the destination.
void replaceFileAtomically(const std::filesystem::path& source,
                           const std::filesystem::path& destination);

// The same for a source that is a private scratch file the caller no longer needs: when it lies
// on the destination's file system it is given its final permissions, synced and renamed into
// place, which saves copying every byte; otherwise it is copied as above.
void moveFileAtomically(const std::filesystem::path& source,
                        const std::filesystem::path& destination);

} // namespace orvo
