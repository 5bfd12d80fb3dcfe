/*
 * Turns bytes from files into well-formed UTF-8 and orders texts by their composed forms. Pure
 * ASCII takes a short path, being well-formed and composed already. Bytes should pass through
 * utf8FromFile before they reach composedText, which hands ill-formed text back unchanged.
 */
#include "LumetraCore/model/UnicodeText.h"

#include "OrvoKit/Utf8.h"

#include <cstdlib>
#include <memory>
#include <utf8proc.h>

namespace lumetra {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

using orvo::isAscii;

bool isWellFormed(std::string_view text) {
    if (isAscii(text)) {
        return true;
    }
    bool wellFormed = true;
    // wellFormed is overwritten at each step, so the answer depends on the walk ending once the
    // callback returns false; otherwise a later good sequence would hide an earlier bad one.
    orvo::forEachCodePoint(text, [&](utf8proc_int32_t, std::string_view, bool valid) {
        wellFormed = valid;
        return valid;
    });
    return wellFormed;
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
    // Exact for well-formed input. U+FFFD takes three bytes, so each single bad byte makes the
    // result two bytes longer and the string may still grow.
    result.reserve(bytes.size());
    orvo::forEachCodePoint(bytes,
                           [&](utf8proc_int32_t, std::string_view sequence, bool wellFormed) {
                               // One bad byte costs one replacement character; the text after it
                               // survives.
                               result += wellFormed ? sequence : replacementCharacter;
                               return true;
                           });
    return result;
}

std::size_t replacedByteCount(std::string_view bytes) {
    if (isAscii(bytes)) {
        return 0;
    }
    std::size_t count = 0;
    // Counts bytes of the source, not of the result: "a", FF, "b" gives 1.
    orvo::forEachCodePoint(bytes, [&](utf8proc_int32_t, std::string_view sequence, bool valid) {
        count += valid ? 0 : sequence.size();
        return true;
    });
    return count;
}

std::string_view utf8FromFile(const char* bytes, std::string& scratch) {
    if (bytes == nullptr) {
        return {};
    }
    std::string_view text(bytes);
    if (isWellFormed(text)) {
        return text;
    }
    // scratch is written only for ill-formed input. The view returned here lasts until scratch is
    // next changed, the one above as long as the caller's bytes.
    scratch = utf8FromFile(text);
    return scratch;
}

std::string composedText(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    utf8proc_uint8_t* composed = nullptr;
    utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc_map allocates with malloc and leaves the freeing to its caller. Taking ownership
    // before the length check covers the failing path too.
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
    if (isAscii(left) && isAscii(right)) {
        return left < right ? -1 : 1;
    }
    std::string composedLeft = composedText(left);
    std::string composedRight = composedText(right);
    // "é" stored as C3 A9 and as 65 CC 81 differ in bytes, but both compose to C3 A9 and give 0.
    int order = composedLeft.compare(composedRight);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace lumetra
