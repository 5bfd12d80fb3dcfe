/*
 * Keeps one owner per descriptor and hides partial transfers and interrupted calls from callers.
 * Closing and moving both go through release, which leaves -1 behind, so a descriptor is not
 * closed twice.
 */
#include "OrvoKit/FileHandle.h"

#include <cerrno>
#include <unistd.h>

namespace orvo {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    close();
}

// Hands the descriptor to the caller, who must now close it.
int FileHandle::release() {
    int released = fd;
    fd = -1;
    return released;
}

int FileHandle::close() {
    if (fd < 0) {
        return 0;
    }
    // On Linux the descriptor is gone after close() even when it reports EINTR: never retry.
    int result = ::close(release());
    return result == 0 ? 0 : errno;
}

int FileHandle::writeAll(std::span<const std::byte> bytes) const {
    return writeAllTo(fd, bytes);
}

int writeAllTo(int descriptor, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

// pread leaves the descriptor's own position alone. If 100 bytes are wanted at offset 4096 and the
// first call gives 60, the next asks for 40 at 4156.
long FileHandle::readAt(std::span<std::byte> bytes, std::uint64_t offset) const {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t count = ::pread(fd, bytes.data() + filled, bytes.size() - filled,
                                static_cast<off_t>(offset + filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return -1;
        }
        if (count == 0) {
            break; // the end of the file
        }
        filled += static_cast<std::size_t>(count);
    }
    return static_cast<long>(filled);
}

} // namespace orvo
