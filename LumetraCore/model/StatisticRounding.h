#pragma once

#include <string>

namespace lumetra {

// How a statistic (a mean, an SD, a median) is rounded for reading, in the window and on the
// command line alike: enough digits to tell the figures of one variable apart, and never a small
// value rounded to zero.
//   - magnitudes from 1: three fraction digits (123456789012.346);
//   - below 1: four significant digits (0.0001234, 0.5);
//   - below 1e-6 and from 1e15, where fixed digits no longer read: scientific, four significant
//     digits (1.2e-07, 6.667e+298, 1.5e+300), but for whole numbers below 9e15, which stay
//     whole (2000000000000001), as the cells show them.
// Trailing fraction zeros are dropped.
struct StatisticRounding {
    bool scientific = false;
    // Fraction digits (fixed) or digits after the mantissa's point (scientific).
    int digits = 0;
};

StatisticRounding statisticRounding(double value);

// A percentage rounded to one decimal, half away from zero as SPSS and PSPP show them (81.25 is
// 81.3, where printf's rounding to even of the exact binary value gives 81.2). Both the window
// and the command line show percentages so.
double roundedPercent(double percent);

// The command line's text of a statistic: the rounding above with '.' and no grouping.
std::string statisticText(double value);

// Drops the trailing zeros of a fixed number's fraction or of a scientific mantissa, and the
// point left bare ("2.500" → "2.5", "1.200e-07" → "1.2e-07", "3.000" → "3").
std::string withoutTrailingZeros(std::string text, char decimalPoint = '.');

} // namespace lumetra
