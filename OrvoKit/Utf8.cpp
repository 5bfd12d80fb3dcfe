/*
 * Rebuilds text one code point at a time, copying the printable ones byte for byte and
 * substituting the rest.
 */
#include "OrvoKit/Utf8.h"

#include <cstdio>

namespace orvo {

std::string printableText(std::string_view text) {
    std::string printable;
    // Only a first estimate: a replaced byte grows to three and an escaped control character to
    // four.
    printable.reserve(text.size());
    forEachCodePoint(
        text, [&](utf8proc_int32_t codePoint, std::string_view bytes, bool wellFormed) {
            if (!wellFormed) {
                printable += "\xEF\xBF\xBD";
            } else if (isControlCharacter(codePoint)) {
                // Control characters end at 0x9F, so two digits suffice: "\x1B" takes four
                // characters and the terminating null.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(codePoint));
                printable += escaped;
            } else {
                printable += bytes;
            }
            return true;
        });
    return printable;
}

} // namespace orvo
