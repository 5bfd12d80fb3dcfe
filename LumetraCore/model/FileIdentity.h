#pragma once

#include <sys/types.h>

namespace lumetra {

// Which file a path named when it was opened: the same device and inode is the same file,
// whatever path, link or hard link reaches it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace lumetra
