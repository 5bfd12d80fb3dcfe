#pragma once

#include "LumetraCore/model/FormatFamily.h"

#include <string>
#include <string_view>

namespace lumetra {

// How a variable's display format writes a number, for a person to read ("Show Display Formats",
// head --formats); exports and the exact view never use it:
//   SPSS   F8.2 → 1234.57   COMMA10.2 → 1,234.57   DOT10.2 → 1.234,57   DOLLAR12.2 → $1,234.57
//          PCT6.1 → 12.5%   E10.3 → 1.235E+03      N5 → 00042
//   Stata  %9.2f → 1234.57  %9.2fc → 1,234.57      %10.3e → 1.235e+03   %9.0g → 1234.567
//   SAS    8.2 → 1234.57    COMMA10.2 → 1,234.57   DOLLAR12.2 → $1,234.57   PERCENT8.1 → 12.5%
//          E10. → 1.235E+03 Z5. → 00042            BEST12. → 1234.567
// Decimals are rounded half away from zero on the number's shortest decimal text, as the
// packages show them (2.675 with two decimals is 2.68). A format that is no number format (a
// date, a text, one not known) writes nothing.
struct NumberDisplay {
    enum class Style { none, fixed, scientific, shortest };
    Style style = Style::none;
    int decimals = 0;
    char groupSeparator = 0; // 0: no grouping of thousands
    char decimalPoint = '.';
    std::string prefix = {};   // "$"
    std::string suffix = {};   // "%"
    bool timesHundred = false; // SAS's PERCENT shows 0.125 as 12.5%
    int zeroPadWidth = 0;      // SPSS's N and SAS's Z: leading zeros to this width
    char exponentLetter = 'E';

    bool writesNumbers() const { return style != Style::none; }
};

NumberDisplay numberDisplayOf(std::string_view format, FormatFamily family);

// Appends value as display writes it; false (nothing appended) when display writes nothing or
// value is not finite.
bool appendFormattedNumber(double value, const NumberDisplay& display, std::string& out);

} // namespace lumetra
