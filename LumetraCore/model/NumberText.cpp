#include "LumetraCore/model/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace lumetra {

namespace {

constexpr double powersOfTen[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Survey data is full of numbers with a few decimals (2.5, 61.3, -4999.125), for which the
// general shortest-form search costs most of the time of opening a file. Such a number is
// x = n / 10^k for the smallest k whose rounded n divides back to exactly x; as n and 10^k are
// both exact doubles and division rounds correctly, "n with k decimals" then reads back as x.
// Keeping x·10^k below 2^50 makes the rounded n the only k-digit candidate, so this is the
// same text std::to_chars gives; from 0.001 on, fixed notation is never longer than exponent
// notation, which is to_chars' other choice. Returns nullptr when the value does not qualify.
char* writeShortDecimal(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-3 && magnitude < 1e9)) {
        return nullptr;
    }
    constexpr double limit = 1125899906842624.0; // 2^50
    for (int k = 0; k < 9; ++k) {
        const double scaled = magnitude * powersOfTen[k];
        if (scaled >= limit) {
            return nullptr;
        }
        const double rounded = std::nearbyint(scaled);
        if (rounded / powersOfTen[k] != magnitude) {
            continue;
        }
        auto digits = static_cast<std::uint64_t>(rounded);
        std::uint64_t divisor = 10;
        for (int i = 0; i < k; ++i) {
            divisor *= 10;
        }
        if (value < 0) {
            *out++ = '-';
        }
        out = std::to_chars(out, out + 20, digits / divisor).ptr;
        *out++ = '.';
        std::uint64_t fraction = digits % divisor;
        for (int position = k; position >= 0; --position) {
            out[position] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        return out + k + 1;
    }
    return nullptr;
}

} // namespace

char* writeNumberText(char* out, double value) {
    char* const end = out + maxNumberTextLength;
    if (value == 0.0 && std::signbit(value)) {
        std::memcpy(out, "-0", 2);
        return out + 2;
    }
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
    if (char* shortEnd = writeShortDecimal(out, value)) {
        return shortEnd;
    }
    // The digits are the shortest that read back; the notation is a person's: plain where people
    // write numbers plainly (0.0001 under 0.00012, not 1e-04), as spreadsheets and JavaScript
    // show them, and the exponent only for the very small and the very large.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e15) {
        return std::to_chars(out, end, value, std::chars_format::fixed).ptr;
    }
    return std::to_chars(out, end, value).ptr;
}

std::string numberText(double value) {
    char buffer[maxNumberTextLength];
    char* end = writeNumberText(buffer, value);
    return std::string(buffer, end);
}

double doubleOfFloat(float value) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double result = static_cast<double>(value);
    std::from_chars(std::begin(text), written.ptr, result);
    return result;
}

} // namespace lumetra
