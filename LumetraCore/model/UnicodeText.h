#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// Text as it comes from a file: well-formed UTF-8 passes unchanged, every ill-formed
// sequence becomes U+FFFD. A null pointer gives the empty string.
std::string utf8FromFile(const char* bytes);
std::string utf8FromFile(std::string_view bytes);

// The same, without a copy when the bytes are already well-formed: the result views either bytes
// or scratch.
std::string_view utf8FromFile(const char* bytes, std::string& scratch);

// How many bytes of the text are not well-formed UTF-8: those utf8FromFile replaces.
std::size_t replacedByteCount(std::string_view bytes);

// The canonically composed (NFC) form of well-formed UTF-8.
std::string composedText(std::string_view text);

// Orders two texts by the code points of their NFC forms; 0 means canonically equivalent.
int compareCanonically(std::string_view left, std::string_view right);

inline bool canonicallyEqual(std::string_view left, std::string_view right) {
    return compareCanonically(left, right) == 0;
}

} // namespace lumetra
