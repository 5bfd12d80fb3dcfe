#pragma once

#include <string>
#include <string_view>
#include <utf8proc.h>

namespace orvo {

inline bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Calls visit(codePoint, bytes, wellFormed) for each code point of UTF-8 text, in order. An
// ill-formed byte is visited on its own as U+FFFD with wellFormed false, so the well-formed text
// after it survives. visit returns false to stop.
template <typename Visit> void forEachCodePoint(std::string_view text, Visit visit) {
    auto* cursor = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto remaining = static_cast<utf8proc_ssize_t>(text.size());
    while (remaining > 0) {
        utf8proc_int32_t codePoint = 0xFFFD;
        utf8proc_ssize_t length = utf8proc_iterate(cursor, remaining, &codePoint);
        const bool wellFormed = length > 0;
        if (!wellFormed) {
            codePoint = 0xFFFD;
            length = 1;
        }
        std::string_view bytes(reinterpret_cast<const char*>(cursor),
                               static_cast<std::size_t>(length));
        if (!visit(codePoint, bytes, wellFormed)) {
            return;
        }
        cursor += length;
        remaining -= length;
    }
}

// C0 controls, DEL and C1 controls: a terminal may act on them (an escape sequence can recolour
// it or move the cursor).
inline bool isControlCharacter(utf8proc_int32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

// Text safe to show on a terminal and in any UTF-8 output: ill-formed bytes become U+FFFD and
// control characters "\xHH" (their code point), so a name can neither break the encoding nor
// act on the terminal.
std::string printableText(std::string_view text);

// The same for text of several lines, whose line feeds and tabs are its own: every other control
// character "\xHH". What a program writes for a person to read on a terminal goes through this.
std::string terminalText(std::string_view text);

// JSON made safe for a terminal the same way, and still the same JSON: a control character left
// raw (DEL and the C1 controls; a JSON writer escapes the others) becomes JSON's own escape
// ("\u009b"); line feeds and tabs, the JSON's white space, stay.
std::string terminalJson(std::string_view json);

} // namespace orvo
