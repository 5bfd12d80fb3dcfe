/*
 * Rewrites text code point by code point for three public functions, which differ only in the
 * Escape they pass: it picks the form of the escapes and whether line feeds and tabs survive.
 */
#include "OrvoKit/Utf8.h"

#include <cstdio>

namespace orvo {

namespace {

enum class Escape { hex, hexKeepingLines, json };

std::string escapedText(std::string_view text, Escape escape) {
    std::string printable;
    printable.reserve(text.size());
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view bytes,
                               bool wellFormed) {
        if (!wellFormed) {
            // These three bytes are U+FFFD in UTF-8; one such character stands for each ill-formed
            // byte.
            printable += "\xEF\xBF\xBD";
        } else if (escape != Escape::hex && (codePoint == '\n' || codePoint == '\t')) {
            printable += bytes;
        } else if (isControlCharacter(codePoint)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, escape == Escape::json ? "\\u%04x" : "\\x%02X",
                          static_cast<unsigned>(codePoint));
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
    return escapedText(text, Escape::hex);
}

std::string terminalText(std::string_view text) {
    return escapedText(text, Escape::hexKeepingLines);
}

std::string terminalJson(std::string_view json) {
    return escapedText(json, Escape::json);
}

} // namespace orvo
