#include "LumetraCore/model/StatisticRounding.h"

#include "LumetraCore/model/NumberDisplay.h"
#include "LumetraCore/model/NumberText.h"

#include <charconv>
#include <cmath>

namespace lumetra {

namespace {

constexpr int significantDigits = 4;
constexpr int fractionDigitsFromOne = 3;

} // namespace

double roundedPercent(double percent) {
    return std::isfinite(percent) ? std::round(percent * 10) / 10 : percent;
}

StatisticRounding statisticRounding(double value) {
    const double magnitude = std::abs(value);
    // A whole number stays whole as far as every whole number is exact (a 16-digit identifier's
    // minimum and maximum), as the cells show it.
    if (magnitude >= 1e15 && magnitude < 9e15 && std::round(value) == value) {
        return {false, 0};
    }
    if (std::isfinite(value) && magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e15)) {
        return {true, significantDigits - 1};
    }
    if (!std::isfinite(value) || magnitude == 0 || magnitude >= 1) {
        return {false, fractionDigitsFromOne};
    }
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    return {false, significantDigits - 1 - exponent};
}

std::string statisticText(double value) {
    if (!std::isfinite(value) || value == 0) { // "-0" stays what it is
        return numberText(value);
    }
    const StatisticRounding rounding = statisticRounding(value);
    if (!rounding.scientific) {
        // Half away from zero on the number's decimal text, as the window and SPSS round
        // (1.9375 with three digits is 1.938; printf's rounding to even said 1.937).
        NumberDisplay fixed;
        fixed.style = NumberDisplay::Style::fixed;
        fixed.decimals = rounding.digits;
        std::string text;
        appendFormattedNumber(value, fixed, text);
        return withoutTrailingZeros(std::move(text));
    }
    // Fixed digits of a number below 1e15 with at most a dozen fraction digits: 40 bytes hold it.
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value,
                                   rounding.scientific ? std::chars_format::scientific
                                                       : std::chars_format::fixed,
                                   rounding.digits);
    return withoutTrailingZeros(std::string(text, end.ptr));
}

std::string withoutTrailingZeros(std::string text, char decimalPoint) {
    const std::size_t point = text.find(decimalPoint);
    if (point == std::string::npos) {
        return text;
    }
    // The exponent is set aside first, so that the zero ending "1.5e-10" is not taken for a
    // fraction's.
    const std::size_t exponent = text.find_first_of("eE", point);
    std::string suffix = exponent == std::string::npos ? "" : text.substr(exponent);
    std::size_t end = exponent == std::string::npos ? text.size() : exponent;
    while (end > point + 1 && text[end - 1] == '0') {
        --end;
    }
    // "3.000" stops with end just past the point, and one more step drops the point too.
    if (end == point + 1) {
        --end;
    }
    text.resize(end);
    return text + suffix;
}

} // namespace lumetra
