#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace orvo {

// A growable byte buffer for hot paths: unlike std::string it never zero-fills, and a writer
// asks once for room and then writes through a plain pointer.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t capacity) { reserve(capacity); }
    ByteBuffer(ByteBuffer&& other) noexcept
        : bytes(std::move(other.bytes)), length(std::exchange(other.length, 0)),
          allocated(std::exchange(other.allocated, 0)) {}
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        bytes = std::move(other.bytes);
        length = std::exchange(other.length, 0);
        allocated = std::exchange(other.allocated, 0);
        return *this;
    }

    const char* data() const { return bytes.get(); }
    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    std::string_view view() const { return {bytes.get(), length}; }

    void clear() { length = 0; }
    // Keeps the first `count` bytes (no more than there are).
    void resize(std::size_t count) { length = std::min(length, count); }
    void reserve(std::size_t capacity);

    // Room for at least `count` more bytes; write into it, then call advance with what was used.
    char* room(std::size_t count) {
        if (allocated - length < count) {
            reserve(std::max(allocated * 2, length + count));
        }
        return bytes.get() + length;
    }
    void advance(std::size_t count) { length += count; }
    void advanceTo(const char* end) { length = static_cast<std::size_t>(end - bytes.get()); }

    void append(std::string_view text) {
        if (text.empty()) {
            return; // an empty view may hold no storage at all, and memcpy takes no null pointer
        }
        std::memcpy(room(text.size()), text.data(), text.size());
        length += text.size();
    }
    void append(char c) {
        *room(1) = c;
        ++length;
    }
    // Drops the first `count` bytes, keeping the rest at the front.
    void consume(std::size_t count);

private:
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::size_t allocated = 0;
};

} // namespace orvo
