#include "LumetraCore/export/StagingDirectory.h"

#include "LumetraCore/export/RandomUuid.h"
#include "OrvoKit/SystemError.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

constexpr std::string_view stagingPrefix = "lumetra-work-";

// The process id in a staging folder's name, or 0 when the name is not one.
pid_t ownerOf(std::string_view name) {
    if (!name.starts_with(stagingPrefix)) {
        return 0;
    }
    name.remove_prefix(stagingPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') {
        return 0;
    }
    return pid;
}

bool isRunning(pid_t pid) {
    // EPERM: the process exists, though another user's.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

StagingDirectory::StagingDirectory(const std::filesystem::path& temporaryFolder)
    : folder(temporaryFolder /
             (std::string(stagingPrefix) + std::to_string(::getpid()) + "-" + randomUuid())) {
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

std::size_t removeOrphanedStagingDirectories(const std::filesystem::path& temporaryFolder) {
    std::size_t removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entry(
        temporaryFolder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const pid_t owner = ownerOf(path.filename().native());
        if (owner == 0 || owner == ::getpid() || isRunning(owner)) {
            continue;
        }
        // lstat, so that a link named like our folders is never followed.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::geteuid()) {
            continue;
        }
        std::error_code ignored;
        if (std::filesystem::remove_all(path, ignored) > 0 && !ignored) {
            ++removed;
        }
    }
    return removed;
}

} // namespace lumetra
