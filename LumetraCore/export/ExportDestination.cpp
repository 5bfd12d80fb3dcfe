/*
 * Decides which file an export really replaces, and writes small whole files by that same route.
 * resolveExportDestination follows links by hand, one lstat at a time, and refuses with a message
 * that names the path the user gave, not the one reached through links. writeWholeFile resolves
 * first, so a refused destination costs no staging work, then writes a scratch file and moves it
 * onto the resolved target.
 */
#include "LumetraCore/export/ExportDestination.h"

#include "LumetraCore/export/StagingDirectory.h"
#include "OrvoKit/AtomicFile.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace lumetra {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int maxLinks = 40;

[[noreturn]] void refuse(const std::filesystem::path& destination, const std::string& why) {
    throw orvo::OrvoError(orvo::aboutFile("Cannot write", destination) + ": " + why + ".",
                          destination);
}

// Uses stat, not lstat, so a folder reached through a link passes. A bare file name such as
// out.csv has an empty parent path and is checked against the current folder.
void checkFolder(const std::filesystem::path& destination, const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            refuse(destination, "its folder " + orvo::quotedPath(folder) + " does not exist");
        }
        orvo::throwFileError("Cannot write", destination);
    }
    if (!S_ISDIR(status.st_mode)) {
        refuse(destination, orvo::quotedPath(folder) + " is not a folder");
    }
}

} // namespace

std::filesystem::path resolveExportDestination(const std::filesystem::path& destination,
                                               const std::optional<FileIdentity>& source) {
    std::filesystem::path file = destination;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                orvo::throwFileError("Cannot write", destination);
            }
            checkFolder(destination, file);
            return file; // a new file (or the missing target of a link)
        }
        if (S_ISLNK(status.st_mode)) {
            // Hops counts the links already followed, so 40 are allowed and the 41st is refused; a
            // loop of links ends here too.
            if (hops == maxLinks) {
                refuse(destination, "it is a chain of too many symbolic links");
            }
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(file, error);
            if (error) {
                throw orvo::SystemError(error, orvo::aboutFile("Cannot write", destination),
                                        destination);
            }
            // A relative target counts from the link's own folder: /a/link pointing to b/c gives
            // /a/b/c.
            file = target.is_absolute() ? target : file.parent_path() / target;
            continue;
        }
        if (!S_ISREG(status.st_mode)) {
            refuse(destination, "it is not a regular file");
        }
        // By now status describes the final file, not a link, so its device and inode can be
        // compared with the source.
        if (source && FileIdentity{status.st_dev, status.st_ino} == *source) {
            refuse(destination, "it is the file being converted");
        }
        return file;
    }
}

void writeWholeFile(const std::filesystem::path& destination, std::string_view bytes) {
    const std::filesystem::path target = resolveExportDestination(destination, std::nullopt);
    StagingDirectory staging(orvo::temporaryDirectory());
    const std::filesystem::path scratch = staging.path() / "whole-file";
    {
        orvo::FileHandle file(
            ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.isOpen()) {
            orvo::throwFileError("Cannot write", destination);
        }
        if (int error = orvo::writeAllTo(file.descriptor(), std::as_bytes(std::span(bytes)))) {
            orvo::throwFileError(error, "Cannot write", destination);
        }
    }
    // Moved only after the block above has ended the FileHandle's life, and onto the resolved
    // target, so a link at the destination survives.
    orvo::moveFileAtomically(scratch, target);
}

} // namespace lumetra
