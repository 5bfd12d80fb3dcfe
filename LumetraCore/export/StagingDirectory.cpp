#include "LumetraCore/export/StagingDirectory.h"

#include "LumetraCore/export/RandomUuid.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <sys/stat.h>

namespace lumetra {

StagingDirectory::StagingDirectory() : folder(orvo::temporaryDirectory() / randomUuid()) {
    // Private, because the temporary directory is shared by every user of the machine.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        orvo::throwSystemError("Cannot create a working folder in the temporary folder " +
                               orvo::quotedPath(folder.parent_path()));
    }
}

StagingDirectory::~StagingDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace lumetra
