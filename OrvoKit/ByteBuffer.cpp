/*
 * Moves the buffer's content when it needs larger storage or loses its front; reserve never
 * shrinks the storage.
 */
#include "OrvoKit/ByteBuffer.h"

namespace orvo {

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= allocated) {
        return;
    }
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (length > 0) {
        std::memcpy(grown.get(), bytes.get(), length);
    }
    bytes = std::move(grown);
    allocated = capacity;
}

// count must not exceed length, or the subtraction wraps around. Dropping 4 of 10 bytes moves the
// last 6 to the front; the ranges may overlap, hence memmove.
void ByteBuffer::consume(std::size_t count) {
    std::memmove(bytes.get(), bytes.get() + count, length - count);
    length -= count;
}

} // namespace orvo
