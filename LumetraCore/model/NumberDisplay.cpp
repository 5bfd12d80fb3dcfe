/*
 * Reads the number formats of SPSS, Stata and SAS into a NumberDisplay and writes doubles by it.
 * numberDisplayOf chooses one of three parsers, and a format that its parser does not know gives a
 * default NumberDisplay. appendFormattedNumber builds the digits without their sign, rounding on
 * the decimal text and not on the binary value, and then adds padding, sign, prefix and suffix.
 * When it returns false it has appended nothing, so the caller has to write the value in another
 * way.
 */
#include "LumetraCore/model/NumberDisplay.h"

#include "LumetraCore/model/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace lumetra {

namespace {

struct FormatParts {
    std::string name; // in capitals, without width and decimals
    int width = 0;
    int decimals = 0;
};

// "COMMA10.2" → {COMMA, 10, 2}; "8.2" → {"", 8, 2}; "BEST12." → {BEST, 12, 0}.
FormatParts partsOf(std::string_view format) {
    FormatParts parts;
    std::size_t at = 0;
    while (at < format.size() && (std::isalpha(static_cast<unsigned char>(format[at])) ||
                                  format[at] == '$' || format[at] == '_')) {
        parts.name += static_cast<char>(std::toupper(static_cast<unsigned char>(format[at])));
        ++at;
    }
    // from_chars leaves its target alone when it finds no digits, so "COMMA" keeps width 0 and
    // "BEST12." keeps 0 decimals.
    std::from_chars(format.data() + at, format.data() + format.size(), parts.width);
    if (const std::size_t dot = format.find('.', at); dot != std::string_view::npos) {
        std::from_chars(format.data() + dot + 1, format.data() + format.size(), parts.decimals);
    }
    // Bounds the decimals before they become string lengths further down; from_chars also accepts
    // a minus sign, and a negative count ends as 0.
    parts.decimals = std::clamp(parts.decimals, 0, 16);
    return parts;
}

NumberDisplay fixed(int decimals) {
    NumberDisplay display;
    display.style = NumberDisplay::Style::fixed;
    display.decimals = decimals;
    return display;
}

// Starts from a fixed display with the format's decimals, and each known name changes only what
// differs. "DOT10.2" swaps the two separators, so 1234.5 reads 1.234,50.
NumberDisplay spssDisplay(std::string_view format) {
    const FormatParts parts = partsOf(format);
    NumberDisplay display = fixed(parts.decimals);
    if (parts.name == "F") {
        return display;
    }
    if (parts.name == "COMMA") {
        display.groupSeparator = ',';
    } else if (parts.name == "DOT") {
        display.groupSeparator = '.';
        display.decimalPoint = ',';
    } else if (parts.name == "DOLLAR") {
        display.groupSeparator = ',';
        display.prefix = "$";
    } else if (parts.name == "PCT") {
        display.suffix = "%";
    } else if (parts.name == "N") {
        display.zeroPadWidth = parts.width;
    } else if (parts.name == "E") {
        display.style = NumberDisplay::Style::scientific;
    } else {
        // A name not listed, such as DATE, discards the display begun above and gives the default
        // one.
        return {};
    }
    return display;
}

// "%9.2f", "%-12.0fc", "%10.3e", "%9.0g", "%9,2f" (a comma for the decimal point).
NumberDisplay stataDisplay(std::string_view format) {
    // Starts behind the "%", which numberDisplayOf has already seen. Flags and width are skipped
    // without being kept: "%-12.0fc" passes over "-" and "12", then reads 0 decimals, the kind f
    // and the c that asks for grouping, so 1234567 reads 1,234,567.
    std::size_t at = 1;
    while (at < format.size() && (format[at] == '-' || format[at] == '~' || format[at] == '0')) {
        ++at;
    }
    while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) {
        ++at;
    }
    NumberDisplay display;
    if (at < format.size() && (format[at] == '.' || format[at] == ',')) {
        if (format[at] == ',') {
            display.decimalPoint = ',';
        }
        ++at;
    } else {
        // A number format has a point or comma here; others, such as the date format "%td", do not
        // and get the default display.
        return {};
    }
    int decimals = 0;
    const auto [end, error] =
        std::from_chars(format.data() + at, format.data() + format.size(), decimals);
    if (error != std::errc()) {
        return {};
    }
    at = static_cast<std::size_t>(end - format.data());
    // Digits may end the text, as in "%9.2", so this test must come before the kind is read.
    if (at >= format.size()) {
        return {};
    }
    const char kind = format[at];
    const std::string_view rest = format.substr(at + 1);
    if ((kind != 'f' && kind != 'e' && kind != 'g') || (rest != "" && rest != "c")) {
        return {};
    }
    display.decimals = std::clamp(decimals, 0, 16);
    display.style = kind == 'f'   ? NumberDisplay::Style::fixed
                    : kind == 'e' ? NumberDisplay::Style::scientific
                                  : NumberDisplay::Style::shortest;
    display.exponentLetter = 'e';
    if (rest == "c") {
        // Grouping takes whichever sign the decimal point does not use: "%9,2fc" gives 1.234,50.
        display.groupSeparator = display.decimalPoint == ',' ? '.' : ',';
    }
    return display;
}

NumberDisplay sasDisplay(std::string_view format) {
    const FormatParts parts = partsOf(format);
    NumberDisplay display = fixed(parts.decimals);
    // A plain SAS format such as "8.2" has no name and means a fixed number, whereas spssDisplay
    // gives the default display for an empty name.
    if (parts.name.empty() || parts.name == "F") {
        return display;
    }
    if (parts.name == "COMMA") {
        display.groupSeparator = ',';
    } else if (parts.name == "COMMAX") {
        display.groupSeparator = '.';
        display.decimalPoint = ',';
    } else if (parts.name == "DOLLAR") {
        display.groupSeparator = ',';
        display.prefix = "$";
    } else if (parts.name == "PERCENT") {
        // The value itself is multiplied here, so 0.25 under PERCENT8.1 reads 25.0%; the PCT of
        // spssDisplay only adds the sign.
        display.timesHundred = true;
        display.suffix = "%";
    } else if (parts.name == "Z") {
        display.zeroPadWidth = parts.width;
    } else if (parts.name == "E") {
        display.style = NumberDisplay::Style::scientific;
        // SAS gives an Ew. format's width to the mantissa's digits: E10. writes 1.235E+03.
        display.decimals = std::clamp(parts.width - 7, 1, 16);
    } else if (parts.name == "BEST") {
        display.style = NumberDisplay::Style::shortest;
    } else {
        return {};
    }
    return display;
}

// The digits of |value| as its shortest text has them, and the power of ten of the first:
// 1234.5 → "12345", 3; 0.0012 → "12", -3.
std::pair<std::string, int> shortestDigits(double value) {
    // The shortest scientific text of a double is well under 64 characters, so the call cannot run
    // out of room and its error is not looked at.
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific)
                          .ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    // from_chars takes a minus sign but no plus, so the plus of "+03" has to be stepped over.
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                    exponent);
    return {digits, exponent};
}

void appendGrouped(std::string& out, std::string_view whole, char separator) {
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in front of a digit when the digits from there on number a multiple of
        // three: 1234567 gets one before the 2 and one before the 5. A separator of 0 means no
        // grouping.
        if (separator != 0 && i > 0 && (whole.size() - i) % 3 == 0) {
            out += separator;
        }
        out += whole[i];
    }
}

// |value| with `decimals` decimals, rounded half away from zero on its shortest decimal text:
// the whole part and the fraction's digits.
std::pair<std::string, std::string> roundedParts(double value, int decimals) {
    auto [digits, exponent] = shortestDigits(value);
    // Digits kept: those before the point (exponent + 1) and the decimals.
    const int kept = exponent + 1 + decimals;
    // Below zero, even the first digit lies too far right to round up: 0.001 with one decimal
    // keeps -1 digits and is 0.0. Exactly zero must go on, since 0.05 with one decimal still
    // rounds to 0.1.
    if (kept < 0) {
        return {"0", std::string(static_cast<std::size_t>(decimals), '0')};
    }
    std::string number(digits.substr(0, std::min<std::size_t>(digits.size(), kept)));
    // Adds the zeros that the shortest text lacks: 1234.5 with two decimals becomes 123450.
    number.resize(static_cast<std::size_t>(kept), '0');
    int shift = exponent;
    // The first dropped digit alone decides. For 9.995 with two decimals, 999 is kept and a 5
    // dropped; the nines turn to 000, a 1 goes in front and shift grows to 1, which gives 10 and
    // 00.
    if (static_cast<std::size_t>(kept) < digits.size() &&
        digits[static_cast<std::size_t>(kept)] >= '5') {
        // Carry the rounding up through the nines.
        std::size_t i = number.size();
        while (i > 0 && number[i - 1] == '9') {
            number[--i] = '0';
        }
        if (i == 0) {
            number.insert(number.begin(), '1');
            ++shift;
        } else {
            ++number[i - 1];
        }
    }
    // number holds the digits from 10^shift down to 10^-decimals.
    const int wholeDigits = shift + 1;
    // Without a digit before the point the whole part is 0 and the fraction gets its leading zeros
    // back: 0.0012 with four decimals has the digits 12 and wholeDigits -2, hence 0012.
    std::string whole = wholeDigits > 0 ? number.substr(0, static_cast<std::size_t>(wholeDigits))
                                        : std::string("0");
    std::string fraction = wholeDigits > 0
                               ? number.substr(static_cast<std::size_t>(wholeDigits))
                               : std::string(static_cast<std::size_t>(-wholeDigits), '0') + number;
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    // Strips leading zeros but leaves the last digit: for "0" the search finds nothing, and min
    // then erases nothing.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return {whole, fraction};
}

} // namespace

NumberDisplay numberDisplayOf(std::string_view format, FormatFamily family) {
    if (format.empty()) {
        return {};
    }
    // The family has to be asked before the spelling, because SAS and SPSS share names and their
    // parsers read some formats differently.
    if (family == FormatFamily::sas) {
        return sasDisplay(format);
    }
    return format.front() == '%' ? stataDisplay(format) : spssDisplay(format);
}

bool appendFormattedNumber(double value, const NumberDisplay& display, std::string& out) {
    if (!display.writesNumbers() || !std::isfinite(value)) {
        return false;
    }
    if (display.timesHundred) {
        value *= 100;
    }
    std::string body;
    // Negative zero gets no sign. The sign is kept apart from the digits so that the prefix can
    // stand between them: -5.5 under DOLLAR8.2 reads -$5.50.
    bool negative = std::signbit(value) && value != 0;
    switch (display.style) {
    case NumberDisplay::Style::none:
        return false;
    case NumberDisplay::Style::fixed: {
        const auto [whole, fraction] = roundedParts(value, display.decimals);
        appendGrouped(body, whole, display.groupSeparator);
        if (!fraction.empty()) {
            body += display.decimalPoint;
            body += fraction;
        }
        // A value that rounds to zero is no negative number.
        negative =
            negative && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
        break;
    }
    case NumberDisplay::Style::scientific: {
        // The mantissa's digits rounded as the fixed ones are: 1234.5 with three is 1.235.
        auto [digits, shown] = shortestDigits(value);
        // One digit before the decimal point and the decimals after it.
        const auto kept = static_cast<std::size_t>(display.decimals) + 1;
        std::string mantissa = digits.substr(0, kept);
        mantissa.resize(kept, '0');
        if (digits.size() > kept && digits[kept] >= '5') {
            std::size_t i = mantissa.size();
            while (i > 0 && mantissa[i - 1] == '9') {
                mantissa[--i] = '0';
            }
            if (i == 0) { // 9.9995 is 1.000 of the next power
                // The mantissa keeps its length, so the first zero is overwritten here, where
                // roundedParts inserts a digit.
                mantissa.front() = '1';
                ++shown;
            } else {
                ++mantissa[i - 1];
            }
        }
        body = mantissa.substr(0, 1);
        if (kept > 1) {
            body += display.decimalPoint;
            body += mantissa.substr(1);
        }
        body += display.exponentLetter;
        body += shown < 0 ? '-' : '+';
        const std::string power = std::to_string(std::abs(shown));
        // The exponent has at least two digits: 1234.5 under "%10.3e" reads 1.235e+03.
        body += power.size() < 2 ? "0" + power : power;
        break;
    }
    case NumberDisplay::Style::shortest: {
        std::string text = numberText(std::fabs(value));
        const std::size_t point = text.find_first_of(".e");
        // The whole part ends at the point or the exponent, whichever comes first, or is the
        // entire text. Text with an exponent is not grouped.
        appendGrouped(body, std::string_view(text).substr(0, point),
                      text.find('e') == std::string::npos ? display.groupSeparator : 0);
        if (point != std::string::npos) {
            std::string rest = text.substr(point);
            if (rest.front() == '.') {
                rest.front() = display.decimalPoint;
            }
            body += rest;
        }
        break;
    }
    }
    // Zeros only fill up: 42 under N5 reads 00042, and a longer body is not cut.
    if (display.zeroPadWidth > 0 && static_cast<int>(body.size()) < display.zeroPadWidth) {
        body.insert(0, static_cast<std::size_t>(display.zeroPadWidth) - body.size(), '0');
    }
    if (negative) {
        out += '-';
    }
    out += display.prefix;
    out += body;
    out += display.suffix;
    return true;
}

} // namespace lumetra
