/*
 * Turns doubles into text without using the locale. The caller's buffer must hold
 * maxNumberTextLength characters; no terminating zero is written, so the returned end pointer
 * marks the length.
 */
#include "LumetraCore/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumetra {

char* writeNumberText(char* out, double value) {
    char* const end = out + maxNumberTextLength;
    if (value == 0.0 && std::signbit(value)) {
        std::memcpy(out, "-0", 2);
        return out + 2;
    }
    // Whole numbers print without an exponent, 1000000 rather than 1e+06. The limit lies below
    // 2^53 and also keeps infinity, which equals its own rounding, away from the integer cast.
    if (std::round(value) == value && std::fabs(value) < 9e15) {
        return std::to_chars(out, end, static_cast<std::int64_t>(value)).ptr;
    }
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return out + length;
    }
    return std::to_chars(out, end, value).ptr;
}

std::string numberText(double value) {
    char buffer[maxNumberTextLength];
    char* end = writeNumberText(buffer, value);
    return std::string(buffer, end);
}

} // namespace lumetra
