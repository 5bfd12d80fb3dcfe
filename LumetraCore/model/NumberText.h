#pragma once

#include <string>

namespace lumetra {

// Room for the longest text numberText can produce ("-2.2250738585072014e-308" and the like).
inline constexpr int maxNumberTextLength = 32;

// The one rule by which a number becomes text anywhere in Lumetra:
// "-0" for negative zero; whole numbers below 9e15 in magnitude as plain integers;
// everything else as the shortest digits that read back as the same double, written plainly
// from 1e-6 up to below 1e15 in magnitude (0.000001, 123456789.5) and with an exponent beyond
// (1e-07, 1.5e+300).
std::string numberText(double value);

// The same rule written into out (at least maxNumberTextLength bytes); returns the end.
char* writeNumberText(char* out, double value);

// The double a 4-byte float stands for: the one its shortest decimal text reads back as. Stata
// stores its default numeric type this way, and a float holding 5.1 is 5.099999904632568 when
// merely widened; every text of it would then show digits the user never typed, and a
// spreadsheet would take it for text. Exact for every float (infinities and NaN pass as they
// are); different from plain widening only in the digits past the float's precision.
double doubleOfFloat(float value);

} // namespace lumetra
