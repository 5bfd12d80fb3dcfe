/*
 * Serves values from an open file through one buffer refilled with pread, which leaves the
 * descriptor's own file position alone. The cursor is position: moveTo and skip shift it, bytes
 * copies from it, and number builds on bytes. A range past the size given at construction is
 * refused with false before anything is read.
 */
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace lumetra::helper {

// T has to be an integer: the casts convert the value, so a double would lose its fraction. An
// int32 of 2 becomes 0x02000000.
template <typename T> T byteSwapped(T value) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
    } else {
        return static_cast<T>(__builtin_bswap64(static_cast<std::uint64_t>(value)));
    }
}

// Reads a file front to back in large pieces, in the file's byte order.
class ForwardReader {
public:
    ForwardReader(int descriptor, std::uint64_t size, bool bigEndian)
        : descriptor(descriptor), size(size), bigEndian(bigEndian) {}

    std::uint64_t offset() const { return position; }
    // Not checked here: a target past size makes the next skip or read return false.
    void moveTo(std::uint64_t target) { position = target; }
    bool skip(std::uint64_t count) {
        // Subtracting after the first test cannot wrap, as position + count could. With size 100
        // and position 90, a count of 20 fails because 90 > 80.
        if (count > size || position > size - count) {
            return false;
        }
        position += count;
        return true;
    }
    bool bytes(void* out, std::size_t count) {
        if (count > size || position > size - count) {
            return false;
        }
        auto* destination = static_cast<char*>(out);
        while (count > 0) {
            if (position < bufferStart || position >= bufferStart + buffer.size()) {
                buffer.resize(1 << 20);
                ssize_t filled;
                do {
                    filled = ::pread(descriptor, buffer.data(), buffer.size(),
                                     static_cast<off_t>(position));
                } while (filled < 0 && errno == EINTR);
                if (filled <= 0) {
                    return false;
                }
                buffer.resize(static_cast<std::size_t>(filled));
                bufferStart = position;
            }
            const std::size_t at = static_cast<std::size_t>(position - bufferStart);
            // A request may span two fills: with 3 of 8 bytes left in the buffer, 3 are copied,
            // the buffer is refilled and 5 follow.
            const std::size_t taken = std::min(count, buffer.size() - at);
            std::memcpy(destination, buffer.data() + at, taken);
            destination += taken;
            count -= taken;
            position += taken;
        }
        return true;
    }
    template <typename T> bool number(T& value) {
        if (!bytes(&value, sizeof value)) {
            return false;
        }
        if (bigEndian) {
            value = byteSwapped(value);
        }
        return true;
    }

private:
    int descriptor;
    std::uint64_t size;
    bool bigEndian;
    std::uint64_t position = 0;
    std::vector<char> buffer;
    std::uint64_t bufferStart = 0;
};

} // namespace lumetra::helper
