#include "OrvoKit/Utf8.h"

#include <cstdio>

namespace orvo {

namespace {

std::string escapedText(std::string_view text, bool keepsLines) {
    std::string printable;
    printable.reserve(text.size());
    forEachCodePoint(
        text, [&](utf8proc_int32_t codePoint, std::string_view bytes, bool wellFormed) {
            if (!wellFormed) {
                printable += "\xEF\xBF\xBD";
            } else if (keepsLines && (codePoint == '\n' || codePoint == '\t')) {
                printable += bytes;
            } else if (isControlCharacter(codePoint)) {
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

} // namespace

std::string printableText(std::string_view text) {
    return escapedText(text, false);
}

std::string terminalText(std::string_view text) {
    return escapedText(text, true);
}

} // namespace orvo
