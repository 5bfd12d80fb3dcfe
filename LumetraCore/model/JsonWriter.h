#pragma once

#include "OrvoKit/ByteBuffer.h"

#include <string>
#include <string_view>

namespace lumetra {

// Our own compact JSON encoder. The writers fill caller-provided room through a pointer, so the
// hot paths (spool records, export rows) allocate nothing per value; the append forms wrap them.

// Room a JSON string of `length` input bytes can need at most (every byte as \u00XX).
constexpr std::size_t jsonStringRoom(std::size_t length) {
    return 2 + 6 * length;
}
// Room a JSON number can need at most.
constexpr std::size_t jsonNumberRoom = 40;

// A JSON string: quotes, backslashes, the solidus and control characters escaped; everything
// else (UTF-8 included) as it is.
char* writeJsonString(char* out, std::string_view text);

// A JSON number that reads back as exactly the same double.
// Throws JsonEncodingError for NaN and the infinities, which JSON cannot express.
char* writeJsonNumber(char* out, double value);

void appendJsonString(std::string& out, std::string_view text);
void appendJsonString(orvo::ByteBuffer& out, std::string_view text);
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(orvo::ByteBuffer& out, double value);

} // namespace lumetra
