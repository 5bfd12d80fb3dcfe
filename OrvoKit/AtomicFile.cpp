#include "OrvoKit/AtomicFile.h"

#include "OrvoKit/FileHandle.h"
#include "OrvoKit/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvo {

namespace {

// The process's umask, read without umask(2), which would change it under other threads. When it
// cannot be read (a process out of descriptors), the file is made for its owner alone rather than
// for whoever a guessed umask would let read it.
mode_t currentUmask() {
    constexpr mode_t ownerOnly = 077;
    FileHandle status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (!status.isOpen()) {
        return ownerOnly;
    }
    std::string text(4096, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            text.resize(text.size() * 2);
        }
        const ssize_t count =
            ::read(status.descriptor(), text.data() + filled, text.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    text.resize(filled);
    const std::size_t at = text.find("\nUmask:");
    if (at == std::string::npos) {
        return ownerOnly;
    }
    return static_cast<mode_t>(std::strtoul(text.c_str() + at + 7, nullptr, 8) & 0777);
}

// Removes the half-made file unless it was renamed into place.
class TemporarySibling {
public:
    explicit TemporarySibling(std::string path) : path(std::move(path)) {}
    ~TemporarySibling() {
        if (!kept) {
            ::unlink(path.c_str());
        }
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;
    // Call only after the rename has succeeded: from then on the destructor leaves the path alone.
    void keep() { kept = true; }
    const std::string& name() const { return path; }

private:
    std::string path;
    bool kept = false;
};

int copyAll(int from, int to) {
    // copy_file_range lets the kernel move the bytes (or share extents) without a round trip
    // through this process; plain reads and writes cover file systems that refuse it.
    for (;;) {
        // The null offsets make the kernel advance both descriptors' own positions, so each call,
        // and the fallback loop below, continues where the last one stopped.
        ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return 0;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        // These errors mean the call is not possible for this pair of files, so the plain loop
        // takes over; others, such as a full disk, are real failures.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return errno;
        }
        break;
    }
    std::vector<char> chunk(1 << 20);
    for (;;) {
        ssize_t count = ::read(from, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0 ? 0 : errno;
        }
        auto bytes = std::as_bytes(std::span(chunk.data(), static_cast<std::size_t>(count)));
        if (int error = writeAllTo(to, bytes)) {
            return error;
        }
    }
}

// ".name.lumetra-SUFFIX": hidden beside the destination, and told as ours.
std::string stagedName(const std::filesystem::path& destination, std::string_view suffix) {
    // Built in pieces: GCC 12 at -O3 takes `"." + name + …` for an overlapping copy (-Wrestrict).
    std::string name = ".";
    name += destination.filename().string();
    name += ".lumetra-";
    name += suffix;
    return name;
}

// Names the unnamed file on descriptor beside the destination, under a name no file has.
std::string linkedBeside(int descriptor, const std::filesystem::path& folder,
                         const std::filesystem::path& destination) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    std::random_device random;
    constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix) {
            c = letters[random() % letters.size()];
        }
        const std::string name = (folder / stagedName(destination, suffix)).string();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throwFileError("Cannot write", destination);
}

// An existing destination passes on its permission bits, including set-id and sticky; otherwise a
// new file's usual mode is worked out from the umask.
mode_t modeFor(const std::filesystem::path& destination) {
    struct stat existing {};
    return ::stat(destination.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                       : (0666 & ~currentUmask());
}

} // namespace

void moveFileAtomically(const std::filesystem::path& source,
                        const std::filesystem::path& destination) {
    struct stat sourceStatus {};
    struct stat folderStatus {};
    std::filesystem::path folder =
        destination.parent_path().empty() ? "." : destination.parent_path();
    // A rename works only within one file system, so the source is compared with the destination's
    // folder, as the destination may not exist yet. A failed stat also takes the copying path,
    // which reports the error. That path leaves the source where it is.
    if (::stat(source.c_str(), &sourceStatus) != 0 || ::stat(folder.c_str(), &folderStatus) != 0 ||
        sourceStatus.st_dev != folderStatus.st_dev) {
        replaceFileAtomically(source, destination);
        return;
    }
    FileHandle file(::open(source.c_str(), O_RDWR | O_CLOEXEC));
    // The sync comes before the rename so that the new name does not reach the disk ahead of the
    // data.
    if (!file.isOpen() || ::fchmod(file.descriptor(), modeFor(destination)) != 0 ||
        ::fsync(file.descriptor()) != 0) {
        throwFileError("Cannot write", destination);
    }
    if (int error = file.close()) {
        throwFileError(error, "Cannot write", destination);
    }
    if (::rename(source.c_str(), destination.c_str()) != 0) {
        // Linux refuses to rename between two mount points even when both show the same file
        // system, so equal device numbers do not rule this out.
        if (errno == EXDEV) {
            replaceFileAtomically(source, destination);
            return;
        }
        throwFileError("Cannot write", destination);
    }
}

void replaceFileAtomically(const std::filesystem::path& source,
                           const std::filesystem::path& destination) {
    FileHandle input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        throwFileError("Cannot write", destination);
    }
    std::filesystem::path folder = destination.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The copy is made in a file of no name where the file system allows it, so that a process
    // killed while it copies leaves nothing in the destination's folder; it is named beside the
    // destination once whole, for the moment of the rename.
    FileHandle output(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool unnamed = output.isOpen();
    std::optional<TemporarySibling> sibling;
    if (!unnamed) {
        std::string pattern = (folder / stagedName(destination, "XXXXXX")).string();
        const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor < 0) {
            throwFileError("Cannot write", destination);
        }
        output = FileHandle(descriptor);
        sibling.emplace(pattern);
    }
    if (int error = copyAll(input.descriptor(), output.descriptor())) {
        throwFileError(error, "Cannot write", destination);
    }
    if (::fchmod(output.descriptor(), modeFor(destination)) != 0 ||
        ::fsync(output.descriptor()) != 0) {
        throwFileError("Cannot write", destination);
    }
    if (unnamed) {
        sibling.emplace(linkedBeside(output.descriptor(), folder, destination));
    }
    if (int error = output.close()) {
        throwFileError(error, "Cannot write", destination);
    }
    if (::rename(sibling->name().c_str(), destination.c_str()) != 0) {
        throwFileError("Cannot write", destination);
    }
    sibling->keep();
}

} // namespace orvo
