#include "LumetraCore/open/SourceFile.h"

#include "LumetraCore/open/SourceSniffer.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <fcntl.h>
#include <span>
#include <sys/stat.h>

namespace lumetra {

orvo::FileHandle openRegularFile(const std::filesystem::path& path, FileIdentity& identity) {
    // O_NONBLOCK keeps the open itself from blocking; the flag is cleared once the file is
    // known to be regular.
    orvo::FileHandle input(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!input.isOpen()) {
        orvo::throwFileError("Cannot open", path);
    }
    struct stat status {};
    if (::fstat(input.descriptor(), &status) != 0) {
        orvo::throwFileError("Cannot open", path);
    }
    if (S_ISDIR(status.st_mode)) {
        // A folder's last component alone ("data/" has none) would not tell which was meant.
        throw orvo::OrvoError(
            "Cannot open " + orvo::quotedPath(path) + ": it is a folder, not a data file.", path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw orvo::OrvoError(orvo::aboutFile("Cannot open", path) + ": it is not a regular file.",
                              path);
    }
    const int flags = ::fcntl(input.descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(input.descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        orvo::throwFileError("Cannot open", path);
    }
    identity = FileIdentity{status.st_dev, status.st_ino};
    return input;
}

std::string readFirstBytes(const orvo::FileHandle& file, const std::filesystem::path& path) {
    std::string bytes(sniffedByteCount, '\0');
    long count = file.readAt(std::as_writable_bytes(std::span(bytes)), 0);
    if (count < 0) {
        orvo::throwFileError("Cannot read", path);
    }
    // A file of 5 bytes gives a string of 5 and an empty file an empty string, without the zero
    // padding.
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

} // namespace lumetra
