#pragma once

#include <string>

namespace lumetra {

// Room for the longest text numberText can produce ("-2.2250738585072014e-308" and the like).
inline constexpr int maxNumberTextLength = 32;

// The one rule by which a number becomes text anywhere in Lumetra:
// "-0" for negative zero; whole numbers below 9e15 in magnitude as plain integers;
// everything else as the shortest text that reads back as the same double.
std::string numberText(double value);

// The same rule written into out (at least maxNumberTextLength bytes); returns the end.
char* writeNumberText(char* out, double value);

} // namespace lumetra
