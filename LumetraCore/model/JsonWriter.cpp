/*
 * Encodes strings and numbers as JSON through a raw pointer. The two write functions check no
 * bounds and return the position after the last byte; the append forms first reserve the worst
 * case from jsonStringRoom or jsonNumberRoom, then keep only what was written. A new escape must
 * therefore fit the six bytes allowed per input byte.
 */
#include "LumetraCore/model/JsonWriter.h"

#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/model/NumberText.h"

#include <cmath>
#include <cstring>

namespace lumetra {

namespace {

// 0: as it is; otherwise the character after the backslash ('u' for \u00XX).
constexpr char escapeFor(unsigned char c) {
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '/':
        return '/';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return c < 0x20 ? 'u' : 0;
    }
}

// Filled at compile time, so escaping costs one lookup per byte instead of a switch.
struct EscapeTable {
    char entries[256];
    constexpr EscapeTable() : entries() {
        for (int c = 0; c < 256; ++c) {
            entries[c] = escapeFor(static_cast<unsigned char>(c));
        }
    }
};
constexpr EscapeTable escapes;

// Grows the string by `room`, lets `write` fill it and cuts it back to the returned end. `room`
// must be an upper bound, since `write` cannot see it.
template <typename Write> void appendWith(std::string& out, std::size_t room, Write write) {
    std::size_t start = out.size();
    out.resize(start + room);
    char* end = write(out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace

char* writeJsonString(char* out, std::string_view text) {
    *out++ = '"';
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would index before the
        // table without the cast.
        char escape = escapes.entries[static_cast<unsigned char>(c)];
        if (escape == 0) {
            *out++ = c;
        } else if (escape != 'u') {
            out[0] = '\\';
            out[1] = escape;
            out += 2;
        } else {
            static constexpr char hexDigits[] = "0123456789abcdef";
            auto code = static_cast<unsigned char>(c);
            std::memcpy(out, "\\u00", 4);
            out[4] = hexDigits[code >> 4];
            out[5] = hexDigits[code & 0xF];
            out += 6;
        }
    }
    *out++ = '"';
    return out;
}

char* writeJsonNumber(char* out, double value) {
    if (!std::isfinite(value)) {
        throw JsonEncodingError("JSON has no form for the number " + numberText(value) + ".");
    }
    if (value == 0.0 && std::signbit(value)) {
        // JSON readers take "-0" for the integer 0; the fraction keeps the sign bit.
        std::memcpy(out, "-0.0", 4);
        return out + 4;
    }
    return writeNumberText(out, value);
}

void appendJsonString(std::string& out, std::string_view text) {
    appendWith(out, jsonStringRoom(text.size()),
               [&](char* at) { return writeJsonString(at, text); });
}

void appendJsonString(orvo::ByteBuffer& out, std::string_view text) {
    // The writer's returned end tells the buffer how much of the requested room was used.
    out.advanceTo(writeJsonString(out.room(jsonStringRoom(text.size())), text));
}

void appendJsonNumber(std::string& out, double value) {
    appendWith(out, jsonNumberRoom, [&](char* at) { return writeJsonNumber(at, value); });
}

void appendJsonNumber(orvo::ByteBuffer& out, double value) {
    out.advanceTo(writeJsonNumber(out.room(jsonNumberRoom), value));
}

} // namespace lumetra
