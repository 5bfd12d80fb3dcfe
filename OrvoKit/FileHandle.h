#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo {

// Writes every byte to a descriptor, retrying short writes and EINTR.
// Returns 0 or the errno of the failure.
int writeAllTo(int descriptor, std::span<const std::byte> bytes);

// Owns one POSIX file descriptor and closes it when destroyed, on every path.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : fd(descriptor) {}
    FileHandle(FileHandle&& other) noexcept : fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int descriptor() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    int release();

    // Closes now and reports the result; the handle is closed afterwards either way.
    // Returns 0 or the errno of a failed close.
    int close();

    // Writes every byte, retrying short writes and EINTR. Returns 0 or the errno of the failure.
    int writeAll(std::span<const std::byte> bytes) const;

    // Positioned reads until bytes is full or the file ends. Returns the count read (less than
    // bytes.size() only at the end of the file), or -1 with errno set.
    long readAt(std::span<std::byte> bytes, std::uint64_t offset) const;

private:
    int fd = -1;
};

} // namespace orvo
