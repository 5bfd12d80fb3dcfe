/*
 * Turns bytes read from files into well-formed UTF-8 and compares texts so that composed and
 * decomposed spellings count as equal. The utf8FromFile overloads replace what cannot be decoded,
 * and composedText and compareCanonically work on texts that have been through them. Pure ASCII
 * takes a short way past utf8proc in each of these steps.
 */
#include "LumetraCore/UnicodeText.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utf8proc.h>

namespace lumetra {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

bool isAscii(std::string_view text) {
    // char may be signed, in which case bytes from 0x80 up would be negative and pass the test
    // without the cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isWellFormed(std::string_view text) {
    if (isAscii(text)) {
        return true;
    }
    auto* cursor = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto remaining = static_cast<utf8proc_ssize_t>(text.size());
    while (remaining > 0) {
        utf8proc_int32_t codePoint = 0;
        // A negative length marks an ill-formed sequence; otherwise it is the number of bytes
        // used, which moves the loop on.
        utf8proc_ssize_t length = utf8proc_iterate(cursor, remaining, &codePoint);
        if (length < 0) {
            return false;
        }
        cursor += length;
        remaining -= length;
    }
    return true;
}

} // namespace

std::string utf8FromFile(const char* bytes) {
    return bytes ? utf8FromFile(std::string_view(bytes)) : std::string();
}

std::string utf8FromFile(std::string_view bytes) {
    if (isAscii(bytes)) {
        return std::string(bytes);
    }
    std::string result;
    result.reserve(bytes.size());
    auto* cursor = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    auto remaining = static_cast<utf8proc_ssize_t>(bytes.size());
    while (remaining > 0) {
        // The bytes 61 FF 62 become 61 EF BF BD 62, so the result can grow beyond the size
        // reserved above.
        utf8proc_int32_t codePoint = 0;
        utf8proc_ssize_t length = utf8proc_iterate(cursor, remaining, &codePoint);
        if (length < 0) {
            // Skip one byte at a time so that one bad byte costs one replacement character
            // and the well-formed text after it survives.
            result += replacementCharacter;
            length = 1;
        } else {
            result.append(reinterpret_cast<const char*>(cursor), static_cast<std::size_t>(length));
        }
        cursor += length;
        remaining -= length;
    }
    return result;
}

// Avoids a copy for well-formed text, where the view points at bytes itself. Otherwise it points
// into scratch, so callers must keep both alive and unchanged while they use the view.
std::string_view utf8FromFile(const char* bytes, std::string& scratch) {
    if (bytes == nullptr) {
        return {};
    }
    std::string_view text(bytes);
    if (isWellFormed(text)) {
        return text;
    }
    scratch = utf8FromFile(text);
    return scratch;
}

std::string composedText(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    utf8proc_uint8_t* composed = nullptr;
    utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                           static_cast<utf8proc_ssize_t>(text.size()), &composed,
                                           static_cast<utf8proc_option_t>(UTF8PROC_STABLE |
                                                                          UTF8PROC_COMPOSE));
    // utf8proc_map allocates the result with malloc, so it is released with free, also when the
    // function returns early.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(composed, &std::free);
    if (length < 0) {
        // Only reachable for ill-formed input, which our texts never are after utf8FromFile.
        return std::string(text);
    }
    return std::string(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
}

int compareCanonically(std::string_view left, std::string_view right) {
    // Byte order of UTF-8 is code point order, so only the composition step is needed.
    if (left == right) {
        return 0;
    }
    // Composition does not change ASCII, so plain byte order settles it without allocating.
    if (isAscii(left) && isAscii(right)) {
        return left < right ? -1 : 1;
    }
    // U+00E9 and the pair U+0065 U+0301 both compose to C3 A9 and so compare as equal.
    std::string composedLeft = composedText(left);
    std::string composedRight = composedText(right);
    int order = composedLeft.compare(composedRight);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace lumetra
