/*
 * Appends strings and finite numbers in JSON form to the caller's buffer. Strings are copied in
 * runs between escapes, and numbers use the shared number text except where JSON needs a different
 * form or has none.
 */
#include "LumetraCore/JsonWriter.h"

#include "LumetraCore/JsonError.h"
#include "LumetraCore/NumberText.h"

#include <cmath>

namespace lumetra {

namespace {

bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}

void appendEscape(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '/': out += "\\/"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
        static constexpr char hexDigits[] = "0123456789abcdef";
        char escape[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
        out.append(escape, sizeof escape);
    }
    }
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and pass
        // for control characters.
        auto c = static_cast<unsigned char>(text[i]);
        if (needsEscape(c)) {
            // Copies the plain run before the escape. For a"b this appends a, then \", and the
            // call after the loop appends b.
            out.append(text.data() + runStart, i - runStart);
            appendEscape(out, c);
            runStart = i + 1;
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    // Must come first: writeNumberText would give "nan" or "inf", which are not JSON.
    if (!std::isfinite(value)) {
        throw JsonEncodingError("JSON has no form for the number " + numberText(value) + ".");
    }
    if (value == 0.0 && std::signbit(value)) {
        // JSON readers take "-0" for the integer 0; the fraction keeps the sign bit.
        out += "-0.0";
        return;
    }
    char buffer[maxNumberTextLength];
    out.append(buffer, writeNumberText(buffer, value));
}

} // namespace lumetra
